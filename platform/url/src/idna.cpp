// "domain to ASCII" with beStrict false, over ICU's UTS #46 implementation.

#include <unicode/uidna.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "code_points.h"
#include "host_parser.h"
#include "whatwg/url.h"

namespace whatwg {

namespace {

struct UidnaClose {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};

const UIDNA& uts46() {
  static const std::unique_ptr<UIDNA, UidnaClose> instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* idna =
        uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE |
                            UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ,
                        &status);
    if (U_FAILURE(status) || idna == nullptr) {
      std::fprintf(stderr, "uidna_openUTS46 failed: %s\n", u_errorName(status));
      std::abort();
    }
    return std::unique_ptr<UIDNA, UidnaClose>(idna);
  }();
  return *instance;
}

// Errors that UTS #46 does not raise with CheckHyphens and VerifyDnsLength false; ICU always
// reports them, so they are dropped here.
constexpr std::uint32_t kIgnoredErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

std::optional<std::string> unicode_to_ascii(const std::string& domain) {
  if (domain.size() > INT32_MAX / 4) return std::nullopt;
  std::string out(domain.size() * 4 + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length =
        uidna_nameToASCII_UTF8(&uts46(), domain.data(), static_cast<int32_t>(domain.size()),
                               out.data(), static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      out.assign(static_cast<std::size_t>(length) + 1, '\0');
      continue;
    }
    if (U_FAILURE(status) || (info.errors & ~kIgnoredErrors) != 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return std::nullopt;
}

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  std::optional<std::string> result;
  if (is_ascii(domain)) {
    // An ASCII domain is only lower-cased: its "xn--" labels are not decoded or checked, so an
    // ASCII host that is not valid IDNA still parses.
    result.emplace(domain);
    for (char& c : *result) c = static_cast<char>(detail::ascii_lowercase(c));
  } else {
    // Re-encoding drops malformed UTF-8 (each bad sequence is U+FFFD, which IDNA refuses).
    result = unicode_to_ascii(detail::utf8_encode(detail::utf8_decode(domain)));
  }
  if (!result || result->empty()) return std::nullopt;
  for (char c : *result) {
    if (detail::is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return result;
}

}  // namespace whatwg
