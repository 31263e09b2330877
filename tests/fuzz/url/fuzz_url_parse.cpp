// Parses arbitrary bytes alone and against a fixed base, calls every accessor, and checks that a
// URL's serialization parses back to the same serialization.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "whatwg/url.h"

namespace {

// Aborting is what makes the fuzzer count a broken rule as a crash and keep the input; the detail
// is printed first because nothing runs after it.
void check(bool condition, const char* what, const std::string& detail) {
  if (condition) return;
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

void exercise(const whatwg::Url& url) {
  const std::string href = url.href();
  check(href.rfind(url.protocol(), 0) == 0, "href starts with protocol", href);
  check(url.href_without_fragment().size() + (url.fragment() ? url.fragment()->size() + 1 : 0) ==
            href.size(),
        "fragment split", href);
  (void)url.scheme();
  (void)url.username();
  (void)url.password();
  (void)url.has_host();
  (void)url.host_record();
  (void)url.host();
  (void)url.port();
  (void)url.has_opaque_path();
  (void)url.path();
  (void)url.path_segments();
  (void)url.query();
  (void)url.is_special();
  (void)url.host_and_port();
  (void)url.hostname();
  (void)url.port_text();
  (void)url.pathname();
  (void)url.search();
  (void)url.hash();
  const whatwg::Origin origin = url.origin();
  (void)origin.serialize();
  check(!origin.opaque || !whatwg::same_origin(url, url), "opaque origin equals itself", href);
  // With the check above, this demands that same_origin(url, url) is true exactly when the origin
  // is not opaque.
  check(origin.opaque || whatwg::same_origin(url, url), "tuple origin differs from itself", href);

  // The serializer's output is a fixed point of the parser.
  const auto reparsed = whatwg::parse(href);
  check(reparsed.has_value(), "href does not parse", href);
  // The detail string is built even when the check passes, so reparsed must hold a value by here;
  // the check before it aborts otherwise.
  check(reparsed->href() == href, "href does not round-trip", href + " -> " + reparsed->href());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const whatwg::Url base = *whatwg::parse("https://user:pw@example.com:8080/a/b/c?q=1#f");
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const auto url = whatwg::parse(input)) exercise(*url);
  // A relative input such as "../x" has no scheme to parse alone, but resolves here to the path
  // "/a/x".
  if (const auto url = whatwg::parse(input, &base)) exercise(*url);
  (void)whatwg::domain_to_ascii(input);
  (void)whatwg::form_urlencode(input);
  return 0;
}
