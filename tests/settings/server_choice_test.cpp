/*
 * Checks how a stored server choice becomes an address and how addresses are compared. Preset
 * names go through the lookup and back, a table of settings goes through server_url, and pairs of
 * parsed URLs go through same_origin and is_loopback_host. The comparisons work on parsed URLs, so
 * spelling differences that the URL parser removes must not matter.
 */
#include "settings/server_choice.h"

#include <gtest/gtest.h>

#include "settings/loopback_hosts.h"

namespace quenlodar {
namespace {

// ADD_FAILURE records the failure but does not leave the function, so a text that does not parse
// still yields a URL, about:invalid, and the caller's check runs on that.
whatwg::Url url(std::string_view text) {
  auto parsed = whatwg::parse(text);
  if (!parsed) ADD_FAILURE() << "does not parse: " << text;
  return parsed.value_or(*whatwg::parse("about:invalid"));
}

TEST(ServerPreset, NamesAndTheUnknownVariantError) {
  EXPECT_EQ(preset_name(ServerPreset::Production), "production");
  EXPECT_EQ(preset_name(ServerPreset::Staging), "staging");
  EXPECT_EQ(preset_name(ServerPreset::Custom), "custom");
  // Pins the enum to one byte, so a wider underlying type fails here.
  EXPECT_EQ(sizeof(ServerPreset), 1u);
  for (auto preset : {ServerPreset::Production, ServerPreset::Staging, ServerPreset::Custom}) {
    auto found = identify_server_preset(preset_name(preset));
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found.value(), preset);
  }
  // The lookup neither folds case nor trims: "production " with its trailing space is unknown, and
  // the message quotes the text exactly as given.
  for (std::string_view wrong : {"Staging", "", "production ", "PRODUCTION"}) {
    auto found = identify_server_preset(wrong);
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error().message, "unknown variant `" + std::string(wrong) +
                                         "`, expected one of `production`, `staging`, `custom`");
  }
}

TEST(ServerUrl, PresetConstants) {
  EXPECT_EQ(PRODUCTION_URL.size(), 24u);
  EXPECT_EQ(STAGING_URL.size(), 28u);
}

TEST(ServerUrl, PicksAndParsesTheText) {
  struct Case {
    ServerPreset server;
    const char* custom;  // nullptr: none
    const char* expected;
  };
  const char* production = "https://app.quenlodar.io/";
  const Case cases[] = {
      {ServerPreset::Production, nullptr, production},
      {ServerPreset::Production, "https://other.example", production},
      {ServerPreset::Staging, "https://other.example", "https://staging.quenlodar.io/"},
      {ServerPreset::Custom, nullptr, production},
      {ServerPreset::Custom, "three plain words", production},
      {ServerPreset::Custom, "", production},
      {ServerPreset::Custom, "https://localhost:3000", "https://localhost:3000/"},
      {ServerPreset::Custom, "http://127.0.0.1:8080", "http://127.0.0.1:8080/"},
      // A hand-edited text is used as parsed.
      {ServerPreset::Custom, "https://h.example/base/path?q#f", "https://h.example/base/path?q#f"},
      {ServerPreset::Custom, "ftp://files.example", "ftp://files.example/"},
  };
  for (const auto& c : cases) {
    Settings settings{c.server, std::nullopt};
    // nullptr leaves customUrl without a value while "" stores an empty text; with the Custom
    // preset both must fall back to production.
    if (c.custom) settings.customUrl = c.custom;
    EXPECT_EQ(server_url(settings).href(), c.expected) << (c.custom ? c.custom : "(none)");
  }
}

TEST(SameOrigin, Cases) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"https://localhost/a?x", "https://localhost:443/b?y#z", true},
      {"http://localhost:8080/", "http://localhost:8081/", false},
      {"http://127.0.0.1/", "https://127.0.0.1/", false},
      {"file:///tmp/x", "file:///tmp/x", false},
      {"https://APP.Example/", "https://app.example/", true},
      {"https://xn--bcher-kva.example/", "https://bücher.example/", true},
      {"http://127.0.0.1/", "http://127.1/", true},
      {"http://[::1]/", "http://[0:0:0:0:0:0:0:1]:80/", true},
      {"http://0x7f000001/", "http://localhost/", false},
      {"blob:https://a.example/uuid", "https://a.example/", true},
      {"blob:foo:bar", "blob:foo:bar", false},
      {"about:blank", "about:blank", false},
      {"data:text/plain,x", "data:text/plain,x", false},
      {"trellis://localhost/", "trellis://localhost/", false},
      {"ws://h.example/", "http://h.example/", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(same_origin(url(c.a), url(c.b)), c.same) << c.a << " vs " << c.b;
    // The swapped call requires the answer to be independent of argument order.
    EXPECT_EQ(same_origin(url(c.b), url(c.a)), c.same) << c.b << " vs " << c.a;
  }
}

TEST(LoopbackHosts, ParsedFormsMatch) {
  EXPECT_EQ(LOOPBACK_HOSTS, (std::array<std::string_view, 3>{"localhost", "127.0.0.1", "[::1]"}));
  for (const char* yes : {"http://localhost:1/", "https://LOCALHOST/", "http://127.1/",
                          "http://[0:0:0:0:0:0:0:1]/", "ws://localhost/"}) {
    EXPECT_TRUE(is_loopback_host(url(yes))) << yes;
  }
  for (const char* no : {"http://127.0.0.2/", "http://0.0.0.0/", "http://localhost.example/",
                         "mailto:localhost", "file:///localhost", "http://[::2]/"}) {
    EXPECT_FALSE(is_loopback_host(url(no))) << no;
  }
}

}  // namespace
}  // namespace quenlodar
