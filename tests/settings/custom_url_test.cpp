#include "settings/custom_url.h"

#include <gtest/gtest.h>

#include "whatwg/url.h"

namespace quenlodar {
namespace {

struct Case {
  std::string input;
  std::string expected;  // the origin, or the message
  bool ok;
};

TEST(NormalizeCustomUrl, Cases) {
  const Case cases[] = {
      {"localhost:3000", "https://localhost:3000", true},
      {"  https://example.com  ", "https://example.com", true},
      {"\u3000\u00a0\t\nexample.com\u2029\u0085", "https://example.com", true},
      {"http://localhost:8080/path?q=1#frag", "http://localhost:8080", true},
      {"http://127.1:9000", "http://127.0.0.1:9000", true},
      {"http://[::1]", "http://[::1]", true},
      {"http://[0:0:0:0:0:0:0:1]:5", "http://[::1]:5", true},
      {"http://LOCALHOST", "http://localhost", true},
      {"HTTPS://EXAMPLE.COM:443/Path", "https://example.com", true},
      {"example.com/path?q=1", "https://example.com", true},
      {"https://user:pass@example.com:8443/x", "https://example.com:8443", true},
      {"https://bücher.example", "https://xn--bcher-kva.example", true},
      {"", std::string(kEnterAddressMessage), false},
      {"   ", std::string(kEnterAddressMessage), false},
      {"\u2003\r\n", std::string(kEnterAddressMessage), false},
      {"https://", std::string(kNotWebAddressMessage), false},
      {"exa mple.com", std::string(kNotWebAddressMessage), false},
      {"https://example.com:99999", std::string(kNotWebAddressMessage), false},
      {"file:///etc/passwd", std::string(kNoServerNameMessage), false},
      {"foo://", std::string(kNoServerNameMessage), false},
      {"http://example.com", std::string(kUseHttpsMessage), false},
      {"http://127.0.0.2", std::string(kUseHttpsMessage), false},
      {"ftp://example.com", std::string(kUseHttpsMessage), false},
      {"ws://localhost", std::string(kUseHttpsMessage), false},
      {"foo://example.com", std::string(kUseHttpsMessage), false},
      // Only white space at the ends goes.
      {"\u00a0exa mple.com\u00a0", std::string(kNotWebAddressMessage), false},
  };
  for (const auto& c : cases) {
    const auto result = normalize_custom_url(c.input);
    ASSERT_EQ(result.ok(), c.ok) << c.input << ": "
                                 << (result.ok() ? result.value() : result.error().message);
    EXPECT_EQ(result.ok() ? result.value() : result.error().message, c.expected) << c.input;
  }
}

TEST(NormalizeCustomUrl, MessagesAreExact) {
  EXPECT_EQ(kEnterAddressMessage, "Enter the server's address.");
  EXPECT_EQ(kNotWebAddressMessage, "That isn't a web address.");
  EXPECT_EQ(kNoServerNameMessage, "That address has no server name.");
  EXPECT_EQ(kUseHttpsMessage, "Use an https:// address.");
}

TEST(NormalizeCustomUrl, AnOriginParsesBackToItselfWithASlash) {
  for (const char* input : {"localhost:3000", "https://a.b.example:444/x", "http://[::1]:80"}) {
    const auto result = normalize_custom_url(input);
    ASSERT_TRUE(result.ok()) << input;
    const auto reparsed = whatwg::parse(result.value());
    ASSERT_TRUE(reparsed.has_value());
    EXPECT_EQ(reparsed->href(), result.value() + "/");
  }
}

}  // namespace
}  // namespace quenlodar
