/*
 * Runs the server behind the test routes. The constructor registers one handler for all paths,
 * starts listening and reads back the port; from then on the main context calls the handler, which
 * updates the hit counts and answers from the routes.
 */
#include "test_support/loopback_server.h"

#include <cstdio>
#include <cstdlib>

namespace test_support {

LoopbackServer::LoopbackServer(std::map<std::string, Route> routes) : routes_(std::move(routes)) {
  server_ = soup_server_new(nullptr, nullptr);
  soup_server_add_handler(server_, nullptr, handle, this, nullptr);
  GError* error = nullptr;
  // Port 0 lets the system pick a free port, so servers running side by side do not collide.
  if (!soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    std::fprintf(stderr, "cannot listen: %s\n", error->message);
    std::abort();
  }
  // The port chosen is known only from the listening URIs; the list and its elements belong to the
  // caller.
  GSList* uris = soup_server_get_uris(server_);
  port_ = static_cast<unsigned>(g_uri_get_port(static_cast<GUri*>(uris->data)));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

LoopbackServer::~LoopbackServer() {
  soup_server_disconnect(server_);
  g_object_unref(server_);
}

std::string LoopbackServer::url(const std::string& path) const {
  return url_on("127.0.0.1", path);
}

std::string LoopbackServer::url_on(const std::string& host, const std::string& path) const {
  return "http://" + host + ":" + std::to_string(port_) + path;
}

int LoopbackServer::hits(const std::string& path) const {
  auto it = hits_.find(path);
  return it == hits_.end() ? 0 : it->second;
}

void LoopbackServer::handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                            gpointer data) {
  auto* self = static_cast<LoopbackServer*>(data);
  // Counted before the lookup, so requests answered with 404 count too.
  self->hits_[path]++;
  auto it = self->routes_.find(path);
  if (it == self->routes_.end()) {
    soup_server_message_set_status(message, 404, nullptr);
    return;
  }
  const Route& route = it->second;
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  for (const auto& [name, value] : route.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  soup_server_message_set_status(message, 200, nullptr);
  // With SOUP_MEMORY_COPY libsoup keeps its own copy of the body.
  soup_server_message_set_response(message, route.content_type.c_str(), SOUP_MEMORY_COPY,
                                   route.body.data(), route.body.size());
}

}  // namespace test_support
