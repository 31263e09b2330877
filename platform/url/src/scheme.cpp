/*
 * Answers whether a scheme is special and what its default port is from one table, by exact,
 * case-sensitive comparison.
 */
#include "scheme.h"

#include <array>
#include <utility>

#include "whatwg/url.h"

namespace whatwg {

namespace {

constexpr std::array<std::pair<std::string_view, std::optional<std::uint16_t>>, 6> kSpecialSchemes{{
    {"ftp", 21},
    {"file", std::nullopt},
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
}};

}  // namespace

namespace detail {

bool is_special_scheme(std::string_view scheme) {
  for (const auto& entry : kSpecialSchemes) {
    if (entry.first == scheme) return true;
  }
  return false;
}

}  // namespace detail

// "file" is special but has no port, so an empty result does not tell it from an unknown scheme.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  for (const auto& entry : kSpecialSchemes) {
    if (entry.first == scheme) return entry.second;
  }
  return std::nullopt;
}

}  // namespace whatwg
