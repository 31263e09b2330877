/*
 * Works out two things for a local page: a content type from the path's extension, and a content
 * security policy that also admits scripts by hash. The policy is split into trimmed directives,
 * the one governing scripts is extended or derived, and the parts are joined again with "; ".
 */
#include "local_page_policy.h"

#include <algorithm>
#include <array>
#include <utility>

namespace trellis::gtk {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // ASCII letters only, so the result does not depend on the locale.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  return out;
}

std::string_view trim(std::string_view text) {
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
  };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// The first word of a directive in lower case, since directive names are matched without regard to
// case: " Script-Src 'self'" gives "script-src".
std::string directive_name(std::string_view directive) {
  directive = trim(directive);
  return lower(directive.substr(0, directive.find_first_of(" \t\n\r\f")));
}

}  // namespace

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes{{
      {".html", "text/html"},
      {".htm", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".svg", "image/svg+xml"},
      {".ico", "image/vnd.microsoft.icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain"},
  }};
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // A dot before the last slash belongs to a directory: "v1.2/readme" has no extension, while
  // "v1.2/a.HTML" is looked up as ".html".
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    const std::string extension = lower(path.substr(dot));
    for (const auto& [ext, type] : kTypes) {
      if (ext == extension) return type;
    }
  }
  return "application/octet-stream";
}

std::string policy_with_hashes(std::string_view policy, const std::vector<CspHash>& hashes) {
  if (hashes.empty()) return std::string(policy);
  std::string sources;
  for (const auto& hash : hashes) {
    sources += ' ';
    sources += hash.value;
  }

  std::vector<std::string> directives;
  // `start` may equal the size, as after a trailing ";", where substr gives an empty part that is
  // skipped. The last round sets `start` to size + 1 and ends the loop.
  for (std::size_t start = 0; start <= policy.size();) {
    auto end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    if (auto part = trim(policy.substr(start, end - start)); !part.empty()) {
      directives.emplace_back(part);
    }
    start = end + 1;
  }

  bool found = false;
  for (auto& directive : directives) {
    if (directive_name(directive) == "script-src") {
      directive += sources;
      found = true;
      break;  // a repeated directive is ignored by browsers
    }
  }
  // Browsers fall back to default-src only while script-src is absent, so a new script-src must
  // repeat its sources or they would be lost for scripts. "default-src 'self'" with the hash
  // 'sha256-x' gains "script-src 'self' 'sha256-x'".
  if (!found) {
    auto fallback = std::find_if(directives.begin(), directives.end(), [](const std::string& d) {
      return directive_name(d) == "default-src";
    });
    if (fallback == directives.end()) return std::string(policy);
    directives.push_back("script-src" + fallback->substr(std::string_view("default-src").size()) +
                         sources);
  }

  std::string out;
  for (const auto& directive : directives) {
    if (!out.empty()) out += "; ";
    out += directive;
  }
  return out;
}

}  // namespace trellis::gtk
