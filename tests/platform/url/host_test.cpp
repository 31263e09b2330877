// The host records behind the serialized hosts, and "domain to ASCII" called directly.

#include <gtest/gtest.h>

#include "whatwg/url.h"

namespace {

using whatwg::HostKind;

// Returns a copy, since the parsed URL ends with this function. A missing host is recorded as a
// failure and gives a default record, so the caller's own checks still run.
whatwg::Host host_of(const char* text) {
  const auto url = whatwg::parse(text);
  if (!url || !url->host_record()) {
    ADD_FAILURE() << "no host: " << text;
    return {};
  }
  return *url->host_record();
}

struct Ipv4Case {
  const char* url;
  std::uint32_t address;
};

class Ipv4Host : public ::testing::TestWithParam<Ipv4Case> {};

TEST_P(Ipv4Host, ParsesEveryForm) {
  const whatwg::Host host = host_of(GetParam().url);
  EXPECT_EQ(host.kind, HostKind::IPv4);
  EXPECT_EQ(host.ipv4, GetParam().address) << GetParam().url;
}

// A last part fills all the bytes left over: in 1.0x10000 the 1 is the top byte and 0x10000 the
// lower three, giving 0x01010000. A leading 0 means octal, so 0177 is 127, and 0x without digits
// counts as zero.
INSTANTIATE_TEST_SUITE_P(Cases, Ipv4Host,
                         ::testing::Values(Ipv4Case{"http://127.1/", 0x7F000001},
                                           Ipv4Case{"http://0x7f.0.0.1/", 0x7F000001},
                                           Ipv4Case{"http://0177.0.0.1/", 0x7F000001},
                                           Ipv4Case{"http://2130706433/", 0x7F000001},
                                           Ipv4Case{"http://127.0.0.1./", 0x7F000001},
                                           Ipv4Case{"http://1.0x10000/", 0x01010000},
                                           Ipv4Case{"http://0xffffffff/", 0xFFFFFFFF},
                                           Ipv4Case{"http://0x/", 0}));

TEST(Host, Ipv6PiecesAndCompression) {
  struct Case {
    const char* url;
    const char* host;
  };
  // A dotted tail becomes two hexadecimal pieces: 192.168 is c0a8, and 0.1 is 1 without its
  // leading zeros.
  const Case cases[] = {
      {"http://[0:0:0:0:0:0:0:1]/", "[::1]"},
      {"http://[1:0:0:2:0:0:0:3]/", "[1:0:0:2::3]"},       // the longest run of zeros
      {"http://[1:0:0:2:0:0:3:4]/", "[1::2:0:0:3:4]"},     // the first of equal runs
      {"http://[1:0:2:3:4:5:6:7]/", "[1:0:2:3:4:5:6:7]"},  // a single zero stays
      {"http://[::ffff:192.168.0.1]/", "[::ffff:c0a8:1]"},
      {"http://[0:0:0:0:0:0:0:0]/", "[::]"},
  };
  for (const Case& c : cases) {
    const auto url = whatwg::parse(c.url);
    ASSERT_TRUE(url) << c.url;
    EXPECT_EQ(url->host(), c.host);
  }
  // Three pieces are written out, so the double colon stands for the five zeros between 2 and
  // ffff.
  const whatwg::Host host = host_of("http://[1:2::ffff]/");
  EXPECT_EQ(host.kind, HostKind::IPv6);
  EXPECT_EQ(host.ipv6, (std::array<std::uint16_t, 8>{1, 2, 0, 0, 0, 0, 0, 0xffff}));
}

TEST(Host, KindsOfHost) {
  EXPECT_EQ(host_of("http://LocalHost/").kind, HostKind::Domain);
  EXPECT_EQ(host_of("http://LocalHost/").domain_or_opaque, "localhost");
  // The scheme sc is not a special one, so its host is neither lower-cased nor percent-decoded.
  EXPECT_EQ(host_of("sc://H%41st/").kind, HostKind::Opaque);
  EXPECT_EQ(host_of("sc://H%41st/").domain_or_opaque, "H%41st");
  // An empty host still has a record, or host_of would fail here. For sc:/p, with no authority at
  // all, the host text is empty too, and has_host tells the two apart.
  EXPECT_EQ(host_of("sc:///p").kind, HostKind::Empty);
  EXPECT_EQ(host_of("file://localhost/p").kind, HostKind::Empty);
  EXPECT_FALSE(whatwg::parse("sc:/p")->has_host());
  EXPECT_EQ(whatwg::parse("sc:/p")->host(), "");
}

TEST(DomainToAscii, Direct) {
  struct Case {
    const char* domain;
    const char* ascii;  // nullptr: failure
  };
  // The bcher literal is split because a hex escape takes in every hex digit after it, and the c
  // that follows is one.
  const Case cases[] = {
      {"EXAMPLE.com", "example.com"},
      {"B\xC3\xBC"
       "cher.de",
       "xn--bcher-kva.de"},
      {"fa\xC3\x9F.de", "xn--fa-hia.de"},  // nontransitional: sharp s stays
      {"a..b", "a..b"},                    // empty labels are allowed
      {"xn--a", "xn--a"},                  // an ASCII domain is not decoded
      {"", nullptr},
      {"a%b", nullptr},
      {"a b", nullptr},
      {"\xEF\xBF\xBD.com", nullptr},  // U+FFFD
      {"\xFF.com", nullptr},          // malformed UTF-8 turns into U+FFFD
  };
  for (const Case& c : cases) {
    const auto ascii = whatwg::domain_to_ascii(c.domain);
    // Failure cases are kept apart because comparing a result with a null C string would read
    // through the null pointer.
    if (c.ascii == nullptr) {
      // The message is only built when the expectation fails, which is when ascii holds a value.
      EXPECT_FALSE(ascii) << c.domain << " gave " << *ascii;
    } else {
      EXPECT_EQ(ascii, c.ascii) << c.domain;
    }
  }
}

}  // namespace
