/*
 * Serves configured HTTP answers on the loopback address and logs the requests for the test to
 * examine. The server and held_ are touched on the loop's thread only, which the test reaches
 * through loop_.run(); answers_ and requests_ are shared between the threads under mutex_. A
 * request passes from on_request() to handle(), which logs it and then either replies through
 * respond() or parks it until release_held(). The query methods work on the copy that requests()
 * returns, so they can run while more requests arrive.
 */
#include "test_server.h"

#include <cstdio>
#include <cstdlib>

#include "g_holders.h"
#include "test_support/wait.h"

namespace integration {

using test_support::eventually;

TestServer::TestServer(int port) {
  // libsoup serves from the thread-default main context, so listening has to start on the loop's
  // thread. The handler is added without a path and so receives requests for every path.
  loop_.run([&] {
    server_ = soup_server_new("server-header", "integration-test", nullptr);
    soup_server_add_handler(server_, nullptr, on_request, this, nullptr);
    GError* raw = nullptr;
    if (!soup_server_listen_local(server_, port, SOUP_SERVER_LISTEN_IPV4_ONLY, &raw)) {
      const GErrorPtr error(raw);
      std::fprintf(stderr, "test server: cannot listen: %s\n", message_of(error).c_str());
      std::abort();
    }
    // With port 0 the system picks the port, so the real number is read back; the IPv6 socket
    // below must share it.
    GSList* uris = soup_server_get_uris(server_);
    port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    // "localhost" may resolve to ::1 first; answer there too where the system has IPv6.
    GError* ignored = nullptr;
    if (!soup_server_listen_local(server_, port_, SOUP_SERVER_LISTEN_IPV6_ONLY, &ignored)) {
      g_clear_error(&ignored);
    }
  });
}

TestServer::~TestServer() {
  loop_.run([&] {
    soup_server_disconnect(server_);
    // Drops the references taken in handle() for requests that were never released.
    for (auto& [message, answer] : held_) g_object_unref(message);
    held_.clear();
    g_object_unref(server_);
  });
}

std::string TestServer::origin() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

void TestServer::answer(const std::string& path, Answer answer) {
  std::lock_guard lock(mutex_);
  answers_[path] = std::move(answer);
}

void TestServer::release_held() {
  loop_.run([&] {
    for (auto& [message, answer] : held_) {
      // Uses the answer copied when the request arrived, so a later answer() for the same path
      // does not change it.
      respond(message, answer);
      soup_server_message_unpause(message);
      g_object_unref(message);
    }
    held_.clear();
  });
}

void TestServer::stop() {
  loop_.run([&] { soup_server_disconnect(server_); });
}

void TestServer::on_request(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                            gpointer self) {
  static_cast<TestServer*>(self)->handle(message, path);
}

void TestServer::handle(SoupServerMessage* message, const char* path) {
  GUri* uri = soup_server_message_get_uri(message);
  std::string target = path;
  if (const char* query = g_uri_get_query(uri)) target += std::string("?") + query;
  SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
  const auto header = [headers](const char* name) {
    const char* value = soup_message_headers_get_one(headers, name);
    return std::string(value != nullptr ? value : "");
  };
  Answer answer;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back({soup_server_message_get_method(message), target, Clock::now(),
                         header("User-Agent"), header("Authorization")});
    // The log keeps the query but the lookup ignores it: "/a?x=1" is answered by the entry for
    // "/a". Without an entry the default Answer stands, a 200 page.
    if (auto it = answers_.find(path); it != answers_.end()) answer = it->second;
  }
  if (answer.hold) {
    // Without the pause libsoup would send the response once the handler returns. The added
    // reference keeps the message alive while it is parked.
    soup_server_message_pause(message);
    held_.emplace_back(static_cast<SoupServerMessage*>(g_object_ref(message)), answer);
    return;
  }
  respond(message, answer);
}

void TestServer::respond(SoupServerMessage* message, const Answer& answer) {
  soup_server_message_set_status(message, answer.status, nullptr);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  // Keeps the client from serving a repeat from its cache, where this server would not see and
  // count it.
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  if (!answer.location.empty()) {
    soup_message_headers_replace(headers, "Location", answer.location.c_str());
  }
  soup_server_message_set_response(message, answer.content_type.c_str(), SOUP_MEMORY_COPY,
                                   answer.body.data(), answer.body.size());
}

std::vector<Request> TestServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<std::string> TestServer::targets() const {
  std::vector<std::string> targets;
  for (const auto& request : requests()) {
    if (request.target != "/favicon.ico") targets.push_back(request.target);
  }
  return targets;
}

namespace {

// Path "/a" matches the targets "/a" and "/a?x=1", while path "/a?x=1" matches only that exact
// target.
bool matches(const std::string& target, const std::string& path) {
  if (path.find('?') != std::string::npos) return target == path;
  return target.substr(0, target.find('?')) == path;
}

}  // namespace

std::size_t TestServer::count(const std::string& path) const {
  std::size_t n = 0;
  for (const auto& request : requests()) n += matches(request.target, path) ? 1 : 0;
  return n;
}

std::optional<Request> TestServer::first(const std::string& path) const {
  for (const auto& request : requests()) {
    if (matches(request.target, path)) return request;
  }
  return std::nullopt;
}

bool TestServer::wait_for(const std::string& path, std::chrono::milliseconds limit,
                          std::size_t times) const {
  // Counts from the server's start, so requests that came before the call satisfy it too, and more
  // than `times` is fine.
  return eventually([&] { return count(path) >= times; }, limit);
}

}  // namespace integration
