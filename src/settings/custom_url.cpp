/*
 * Reduces typed text to a bare origin in fixed steps: trim, add a scheme, parse, check, rebuild.
 * Each check returns its own message, and the scheme rule comes last because it needs the parsed
 * host.
 */
#include "settings/custom_url.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

#include "settings/loopback_hosts.h"
#include "whatwg/url.h"

namespace quenlodar {
namespace {

std::string_view trim_white_space(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t start = 0;
  while (start < length) {
    std::int32_t next = start;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    // A negative c marks malformed UTF-8, which ends the trimming and stays in the text for the
    // parser to judge.
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    start = next;
  }
  std::int32_t end = length;
  // Stops at start, so text made only of white space gives an empty view.
  while (end > start) {
    std::int32_t previous = end;
    UChar32 c;
    U8_PREV(bytes, start, previous, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = previous;
  }
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

trellis::Error fail(std::string_view message) {
  return {std::string(message)};
}

}  // namespace

trellis::Result<std::string> normalize_custom_url(std::string_view input) {
  const std::string_view trimmed = trim_white_space(input);
  if (trimmed.empty()) return fail(kEnterAddressMessage);

  std::string text(trimmed);
  if (text.find("://") == std::string::npos) text.insert(0, "https://");

  const auto url = whatwg::parse(text);
  if (!url) return fail(kNotWebAddressMessage);
  // An empty host (file:///x, foo://) names no server either.
  if (!url->has_host() || url->host().empty()) return fail(kNoServerNameMessage);

  const bool secure = url->scheme() == "https";
  const bool loopback_http = url->scheme() == "http" && is_loopback_host(*url);
  if (!secure && !loopback_http) return fail(kUseHttpsMessage);

  std::string origin = url->scheme() + "://" + url->host();
  if (url->port() && url->port() != whatwg::default_port(url->scheme()))
    origin += ":" + std::to_string(*url->port());
  return origin;
}

}  // namespace quenlodar
