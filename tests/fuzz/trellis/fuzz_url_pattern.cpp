// Compiles arbitrary bytes as a URL pattern and matches it against fixed addresses, and matches
// the bytes as an address against the patterns that the command grants use; a match and its
// result must agree.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "whatwg/url.h"
#include "whatwg/url_pattern.h"

namespace {

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// Asks one question in three ways that must agree: test and exec on the parsed URL, and test on
// its serialised text.
void match(const whatwg::UrlPattern& pattern, const whatwg::Url& url) {
  const bool tested = pattern.test(url);
  check(tested == pattern.exec(url).has_value(), "test and exec disagree on a URL");
  check(tested == pattern.test(url.href()), "a URL and its text match differently");
}

const whatwg::UrlPattern& grant_pattern(const char* text) {
  auto init = whatwg::UrlPattern::parse_constructor_string(text);
  if (!init) std::abort();
  // An absent or empty search becomes "*", as do the hash and a bare "/" path below, so a pattern
  // that gives only an origin matches any page on it, such as /a/b?q#f.
  if (!init->search || init->search->empty()) init->search = "*";
  if (!init->hash || init->hash->empty()) init->hash = "*";
  if (!init->pathname || init->pathname->empty() || *init->pathname == "/") init->pathname = "*";
  auto compiled = whatwg::UrlPattern::compile(*init);
  if (!compiled) std::abort();
  // The object is not deleted, so the reference stays valid in the statics that hold it.
  return *new whatwg::UrlPattern(std::move(*compiled));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // These statics are set up on the first call only, so later inputs reuse the compiled patterns.
  static const whatwg::UrlPattern& production = grant_pattern("https://app.quenlodar.example");
  static const whatwg::UrlPattern& domain = grant_pattern("https://*.quenlodar.example");
  static const whatwg::Url fixed[] = {*whatwg::parse("https://app.quenlodar.example/a/b?q#f"),
                                      *whatwg::parse("http://127.0.0.1:8080/"),
                                      *whatwg::parse("trellis://localhost/index.html")};
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  for (const bool ignore_case : {false, true}) {
    auto pattern = whatwg::UrlPattern::compile(input, std::nullopt, {ignore_case});
    // Text that doesn't compile is not a failure; the other case setting is still tried.
    if (!pattern) continue;
    for (const auto& url : fixed) match(*pattern, url);
    (void)pattern->test(input);
  }
  if (const auto url = whatwg::parse(input)) {
    match(production, *url);
    match(domain, *url);
    // "app" is one of the names that '*' covers, so a URL the first pattern takes must fit the
    // second too.
    if (production.test(*url)) check(domain.test(*url), "production host outside the domain");
  }
  return 0;
}
