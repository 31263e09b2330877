/*
 * Checks how the JSON arguments of set_server are read into a preset and an optional custom text,
 * and the exact wording of each error. Accepted inputs are compared field by field; rejected ones
 * by their whole message, which is built here from a common prefix and a description. The last
 * test covers unexpected_kind directly, the wording for a value of the wrong type, with numbers
 * and control characters that are awkward to write out.
 */
#include "settings/set_server_args.h"

#include <gtest/gtest.h>

namespace quenlodar {
namespace {

using nlohmann::json;

// Puts the prefix for the `server` argument before the description, so the tables below list just
// the part that varies.
std::string server_error(std::string_view description) {
  return "invalid args `server` for command `set_server`: " + std::string(description);
}

// Expected both for the plain string "Staging" and for the map key in {"Staging":null}: the two
// forms must report an unknown name alike.
const std::string kUnknownStaging =
    "unknown variant `Staging`, expected one of `production`, `staging`, `custom`";

TEST(ReadSetServerArgs, Accepted) {
  struct Case {
    const char* args;
    ServerPreset server;
    std::optional<std::string> custom;
  };
  // A preset may be a string or a map with one key whose value is null. A null customUrl counts as
  // none, "  x  " keeps its spaces, and unknown keys are ignored.
  const Case cases[] = {
      {R"({"server":"production"})", ServerPreset::Production, std::nullopt},
      {R"({"server":"staging","customUrl":null})", ServerPreset::Staging, std::nullopt},
      {R"({"server":"custom","customUrl":"  x  "})", ServerPreset::Custom, "  x  "},
      {R"({"server":{"custom":null},"customUrl":"h"})", ServerPreset::Custom, "h"},
      {R"({"server":{"staging":null},"other":[1,2]})", ServerPreset::Staging, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto read = read_set_server_args(json::parse(c.args));
    // The message operands are evaluated only when the assertion fails, so error() is not called
    // on a successful result.
    ASSERT_TRUE(read.ok()) << c.args << ": " << read.error().message;
    EXPECT_EQ(read.value().server, c.server) << c.args;
    EXPECT_EQ(read.value().customUrl, c.custom) << c.args;
  }
}

TEST(ReadSetServerArgs, Errors) {
  // An array or null as the whole argument gives the same missing-key error as an empty object.
  // Inside the server map the number of keys is checked first, then the name, then that the value
  // is null.
  const std::pair<const char*, std::string> cases[] = {
      {R"({})", server_error("command set_server missing required key server")},
      {R"({"customUrl":"x"})", server_error("command set_server missing required key server")},
      {R"([])", server_error("command set_server missing required key server")},
      {R"(null)", server_error("command set_server missing required key server")},
      {R"({"server":"Staging"})", server_error(kUnknownStaging)},
      {R"({"server":{"Staging":null}})", server_error(kUnknownStaging)},
      {R"({"server":null})", server_error("invalid type: null, expected string or map")},
      {R"({"server":3})", server_error("invalid type: integer `3`, expected string or map")},
      {R"({"server":-7})", server_error("invalid type: integer `-7`, expected string or map")},
      {R"({"server":false})",
       server_error("invalid type: boolean `false`, expected string or map")},
      {R"({"server":1.5})",
       server_error("invalid type: floating point `1.5`, expected string or map")},
      {R"({"server":1.0})",
       server_error("invalid type: floating point `1.0`, expected string or map")},
      {R"({"server":["staging"]})", server_error("invalid type: sequence, expected string or map")},
      {R"({"server":{}})", server_error("invalid value: map, expected map with a single key")},
      {R"({"server":{"staging":null,"custom":null}})",
       server_error("invalid value: map, expected map with a single key")},
      {R"({"server":{"custom":1}})", server_error("invalid type: integer `1`, expected unit")},
      {R"({"server":{"custom":"x\"y"}})",
       server_error("invalid type: string \"x\\\"y\", expected unit")},
      {R"({"server":{"custom":{}}})", server_error("invalid type: map, expected unit")},
      // The server is read first: its fault wins over a bad customUrl.
      {R"({"server":3,"customUrl":true})",
       server_error("invalid type: integer `3`, expected string or map")},
      {R"({"server":"custom","customUrl":true})",
       "invalid args `customUrl` for command `set_server`: invalid type: boolean `true`, expected "
       "a string"},
      {R"({"server":"staging","customUrl":{"a":1}})",
       "invalid args `customUrl` for command `set_server`: invalid type: map, expected a string"},
  };
  for (const auto& [args, expected] : cases) {
    const auto read = read_set_server_args(json::parse(args));
    // Must stop the test here, since error() below needs a failed result.
    ASSERT_FALSE(read.ok()) << args;
    EXPECT_EQ(read.error().message, expected) << args;
  }
}

TEST(UnexpectedKind, FloatsAreWrittenOutInFull) {
  // Floats are written without an exponent and keep at least one decimal, so 1e21 becomes 1 with
  // 21 zeros and ".0". A nullptr marks the largest double, for which only the length is checked.
  const std::pair<double, const char*> cases[] = {
      {0.0, "0.0"},           {-0.0, "-0.0"},
      {2.5e-7, "0.00000025"}, {1e21, "1000000000000000000000.0"},
      {123.456, "123.456"},   {-1e-3, "-0.001"},
      {0.1, "0.1"},           {1.7976931348623157e308, nullptr},
  };
  for (const auto& [value, expected] : cases) {
    const std::string kind = unexpected_kind(json(value));
    if (expected) {
      EXPECT_EQ(kind, std::string("floating point `") + expected + "`");
    } else {
      // The 309 digits before the point, 2 characters for ".0" and 1 for the closing backtick.
      EXPECT_EQ(kind.size(), std::string("floating point `").size() + 309 + 2 + 1);
    }
  }
  // This is 2^64 - 1, which does not fit a signed 64-bit integer, so unsigned values must be
  // written as such.
  EXPECT_EQ(unexpected_kind(json::parse("18446744073709551615")), "integer `18446744073709551615`");
  EXPECT_EQ(unexpected_kind(json("a\nb\x01")), "string \"a\\nb\\u{1}\"");
}

}  // namespace
}  // namespace quenlodar
