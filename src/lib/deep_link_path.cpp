/*
 * Turns the text that a link event carries into an address on the server. read_deep_link_payload
 * parses it into URLs, deep_link_path makes a path of the first one with the program's scheme, and
 * in_app_target joins that path to the server address and checks the origin. Failures come back as
 * an empty optional, and no state is kept between calls.
 */
#include "lib/deep_link_path.h"

#include <nlohmann/json.hpp>

namespace quenlodar {
namespace {

std::string_view drop_leading_slashes(std::string_view text) {
  while (text.starts_with('/')) text.remove_prefix(1);
  return text;
}

// Accepts exactly one array of strings and keeps the strings.
class StringArraySax final : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::vector<std::string> strings;
  bool closed = false;

  bool null() override { return false; }
  bool boolean(bool) override { return false; }
  bool number_integer(number_integer_t) override { return false; }
  bool number_unsigned(number_unsigned_t) override { return false; }
  bool number_float(number_float_t, const string_t&) override { return false; }
  bool string(string_t& text) override {
    // A string outside the array, such as a bare "a", is refused; returning false stops the parse.
    if (!open_ || closed) return false;
    strings.push_back(std::move(text));
    return true;
  }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return false; }
  bool key(string_t&) override { return false; }
  bool end_object() override { return false; }
  bool start_array(std::size_t) override {
    // A second opening bracket is refused, so ["a",["b"]] fails as a whole.
    if (open_) return false;
    open_ = true;
    return true;
  }
  bool end_array() override {
    closed = true;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool open_ = false;
};

}  // namespace

std::optional<std::string> deep_link_path(std::span<const whatwg::Url> links) {
  for (const auto& link : links) {
    if (link.scheme() != kDeepLinkScheme) continue;
    std::string first = link.host();
    first += '/';
    first += drop_leading_slashes(link.path());

    std::string path = "/";
    // With an empty host, first begins with a slash. Stripping it again keeps the result from
    // starting with "//", which would join as another host.
    path += drop_leading_slashes(first);
    // The size test keeps a bare "/" whole. Trimming comes before the query is added, so a slash
    // that ends the query stays.
    if (path.size() > 1 && path.ends_with('/')) path.pop_back();
    if (link.query()) {
      path += '?';
      path += *link.query();
    }
    return path;
  }
  return std::nullopt;
}

std::optional<whatwg::Url> in_app_target(const whatwg::Url& server, std::string_view path) {
  auto target = whatwg::join(server, path);
  if (!target || !whatwg::same_origin(*target, server)) return std::nullopt;
  return target;
}

std::optional<std::vector<whatwg::Url>> read_deep_link_payload(std::string_view payload) {
  // The JSON library skips a byte-order mark and stops at a NUL byte; neither belongs here.
  if (payload.starts_with("\xEF\xBB\xBF") || payload.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  StringArraySax sax;
  if (!nlohmann::json::sax_parse(payload.begin(), payload.end(), &sax) || !sax.closed) {
    return std::nullopt;
  }
  std::vector<whatwg::Url> links;
  links.reserve(sax.strings.size());
  for (const auto& text : sax.strings) {
    auto url = whatwg::parse(text);
    if (!url) return std::nullopt;
    links.push_back(std::move(*url));
  }
  return links;
}

}  // namespace quenlodar
