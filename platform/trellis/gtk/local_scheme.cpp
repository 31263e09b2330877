/*
 * Answers page requests on the local scheme from the application's asset store. WebKit calls the
 * registered callback, which turns the request's URI into an asset key, looks up the bytes and
 * sends them back as an in-memory stream with their content type and optional policy. A URI that
 * gives no key, or a key without an asset, ends as a 404.
 */
#include "local_scheme.h"

#include <libsoup/soup.h>

#include <string>
#include <vector>

#include <whatwg/url.h>

#include "app_core.h"
#include "local_page_policy.h"
#include "trellis/fatal.h"
#include "trellis/glib_holders.h"
#include "trellis/local_origin.h"

namespace trellis::gtk {
namespace {

// The defaults describe a success, so serve fills in only the rest. The reason is a borrowed
// pointer and needs text that outlives the response, such as a literal; without a policy no such
// header is sent.
struct Response {
  int status = 200;
  const char* reason = "OK";
  std::string content_type;
  std::vector<std::uint8_t> body;
  std::optional<std::string> policy;
};

void finish(WebKitURISchemeRequest* request, Response response) {
  // g_bytes_new copies the body, so the stream stays readable after this function returns and the
  // response is destroyed.
  glib::OwnedBytes bytes(g_bytes_new(response.body.data(), response.body.size()));
  glib::Owned<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  glib::Owned<WebKitURISchemeResponse> reply(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(response.body.size())));
  webkit_uri_scheme_response_set_status(reply.get(), response.status, response.reason);
  webkit_uri_scheme_response_set_content_type(reply.get(), response.content_type.c_str());

  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", response.content_type.c_str());
  if (response.policy) {
    soup_message_headers_append(headers, "Content-Security-Policy", response.policy->c_str());
  }
  webkit_uri_scheme_response_set_http_headers(reply.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, reply.get());
}

Response not_found() {
  const std::string text = "Not Found";
  return {404, "Not Found", "text/plain", {text.begin(), text.end()}, std::nullopt};
}

// The asset key of a request: the decoded path of trellis://localhost/…, "/" being "/index.html".
std::optional<std::string> asset_key(const char* uri) {
  auto url = whatwg::parse(uri != nullptr ? uri : "");
  if (!url || !is_local_page_any_port(*url)) return std::nullopt;
  const std::string path = url->path();
  // Decoding comes after parsing, so an escaped character cannot change how the URL is split:
  // /a%20b.html gives the key "/a b.html". A malformed escape or an encoded zero byte yields null,
  // and so a 404.
  glib::OwnedChars decoded(g_uri_unescape_string(path.c_str(), nullptr));
  if (!decoded) return std::nullopt;
  std::string key = decoded.get();
  if (key == "/") key = "/index.html";
  return key;
}

Response serve(const AppCore& core, const char* uri) {
  const auto key = asset_key(uri);
  if (!key || !core.context.assets) return not_found();
  auto bytes = core.context.assets->get(*key);
  if (!bytes) return not_found();
  Response response;
  response.content_type = std::string(content_type_for(*key));
  response.body = std::move(*bytes);
  if (const auto& policy = core.context.config.local_page_policy) {
    // The hashes are looked up under the same key as the body, so the policy is put together anew
    // for each asset served.
    response.policy = policy_with_hashes(*policy, core.context.assets->csp_hashes(*key));
  }
  return response;
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  guard("local page request", [&] {
    const auto& core = *static_cast<const AppCore*>(data);
    finish(request, serve(core, webkit_uri_scheme_request_get_uri(request)));
  });
}

}  // namespace

void register_local_scheme(WebKitWebContext* context, AppCore& core) {
  const std::string scheme(kLocalScheme);
  // The context keeps a bare pointer to the core, with no destroy callback: the core must live as
  // long as requests can arrive.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, &core, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  // Only pages of the scheme itself may show its pages: a web page can neither navigate to the
  // local pages nor frame them. The program still loads them through the web view.
  webkit_security_manager_register_uri_scheme_as_display_isolated(security, scheme.c_str());
}

}  // namespace trellis::gtk
