/*
 * Pins the exact text that the settings writer produces and what the reader accepts. The writer
 * tests compare whole strings and then feed the output back through the reader. The reader tests
 * run from one table, where each case pairs an input with the settings expected or with none when
 * the reader must fail. The reader does not repair or partly accept a bad text: one fault
 * anywhere, even under a key it skips, rejects the whole input.
 */
#include "settings/settings_json.h"

#include <gtest/gtest.h>

#include <string>

namespace quenlodar {
namespace {

using namespace std::string_literals;

// Leaving out the second argument means no custom text, which is not the same as an empty one.
Settings make(ServerPreset server, std::optional<std::string> custom = std::nullopt) {
  return Settings{server, std::move(custom)};
}

// Starts from an empty buffer, because the writer appends to what it is given.
std::string written(const Settings& settings) {
  std::string text;
  write_settings_json(settings, text);
  return text;
}

// The lines take 2, 26, 20 and 1 bytes including their newlines, which makes 49. The text ends at
// the brace, with no newline after it.
TEST(WriteSettingsJson, DefaultsAreFourLinesOf49Bytes) {
  const std::string text = written(Settings{});
  EXPECT_EQ(text, "{\n  \"server\": \"production\",\n  \"customUrl\": null\n}");
  EXPECT_EQ(text.size(), 49u);
  EXPECT_EQ(text.back(), '}');
}

// The leading x must survive: the writer neither clears the buffer nor assumes that it is empty.
TEST(WriteSettingsJson, AppendsToTheBuffer) {
  std::string text = "x";
  write_settings_json(make(ServerPreset::Staging), text);
  EXPECT_EQ(text, "x{\n  \"server\": \"staging\",\n  \"customUrl\": null\n}");
}

TEST(WriteSettingsJson, EscapesStringsLikeJson) {
  const std::string custom = "a\"b\\c/d\b\f\n\r\t\x01\x1f\x7f é😀";
  EXPECT_EQ(written(make(ServerPreset::Custom, custom)),
            "{\n  \"server\": \"custom\",\n  \"customUrl\": "
            "\"a\\\"b\\\\c/d\\b\\f\\n\\r\\t\\u0001\\u001f\x7f é😀\"\n}");
}

TEST(WriteSettingsJson, RoundTripsThroughTheReader) {
  // An empty custom text must come back as empty and not as none, and a custom text is kept even
  // when the preset is not Custom.
  for (const auto& settings :
       {Settings{}, make(ServerPreset::Custom, "https://h:1"), make(ServerPreset::Staging, ""),
        make(ServerPreset::Production, "\x01\"\\ \xc3\xa9")}) {
    EXPECT_EQ(read_settings_json(written(settings)), settings);
  }
}

// The name becomes part of the test's name through the generator at the end of the table, so it
// must be unique and made of letters and digits.
struct ReaderCase {
  std::string name;
  std::string text;
  std::optional<Settings> expected;  // none: the reader fails
};

// GoogleTest finds this by argument-dependent lookup and prints the short name; without it a
// failing case could dump hundreds of thousands of brackets or raw bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) {
  *os << c.name;
}

class ReadSettingsJson : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReadSettingsJson, Reads) {
  const auto& c = GetParam();
  // Compares two optionals: an expected none matches only a failed read, so a reader that returned
  // defaults for bad input would not pass.
  EXPECT_EQ(read_settings_json(c.text), c.expected) << c.text;
}

// Differs from the default preset, so a case that expects it proves that the server key was really
// read after whatever was skipped.
const Settings kStaging = make(ServerPreset::Staging);

// A depth of 3 gives [[[]]]. The text has twice as many bytes as the depth, so 200000 levels take
// 400000 bytes.
std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// The array form takes the preset and then the custom text by position; missing elements get
// defaults, a third one is an error. A repeated server or customUrl key is an error even with
// equal values, while repeated unknown keys pass. The 200000 nested arrays would exhaust the stack
// of a reader that calls itself for each level. The text with a zero byte needs the s suffix,
// since a plain literal would end at that byte and look valid.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadSettingsJson,
    ::testing::Values(
        ReaderCase{"staging", R"({"server":"staging"})", kStaging},
        ReaderCase{"emptyObject", "{}", Settings{}},
        ReaderCase{"capitalS", R"({"server":"Staging"})", std::nullopt},
        ReaderCase{"unitVariantMap", R"({"server":{"custom":null},"customUrl":"https://h"})",
                   make(ServerPreset::Custom, "https://h")},
        ReaderCase{"mapValueNotNull", R"({"server":{"custom":1}})", std::nullopt},
        ReaderCase{"emptyMap", R"({"server":{}})", std::nullopt},
        ReaderCase{"mapTwoKeys", R"({"server":{"custom":null,"staging":null}})", std::nullopt},
        ReaderCase{"mapUnknownKey", R"({"server":{"Custom":null}})", std::nullopt},
        ReaderCase{"presetNumber", R"({"server":1})", std::nullopt},
        ReaderCase{"presetNull", R"({"server":null})", std::nullopt},
        ReaderCase{"onlyCustomUrl", R"({"customUrl":"any text at all"})",
                   make(ServerPreset::Production, "any text at all")},
        ReaderCase{"customUrlNull", R"({"server":"custom","customUrl":null})",
                   make(ServerPreset::Custom)},
        ReaderCase{"customUrlNumber", R"({"customUrl":3})", std::nullopt},
        ReaderCase{"customUrlEscapes", R"({"customUrl":"a\u00e9\ud83d\ude00\/\n"})",
                   make(ServerPreset::Production, "aé😀/\n")},
        ReaderCase{"array", R"(["custom","https://h"])", make(ServerPreset::Custom, "https://h")},
        ReaderCase{"arrayOne", R"(["staging"])", kStaging},
        ReaderCase{"arrayEmpty", "[]", Settings{}},
        ReaderCase{"arrayThree", R"(["staging",null,3])", std::nullopt},
        ReaderCase{"arrayBadCustom", R"(["staging",true])", std::nullopt},
        ReaderCase{"serverTwice", R"({"server":"staging","server":"staging"})", std::nullopt},
        ReaderCase{"customUrlTwice", R"({"customUrl":null,"customUrl":null})", std::nullopt},
        ReaderCase{"otherTwice", R"({"x":1,"x":2,"server":"staging"})", kStaging},
        ReaderCase{"otherNested", R"({"x":{"a":[1,2,3.5e3],"b":{"c":null}},"server":"staging"})",
                   kStaging},
        ReaderCase{"otherNamedLikeAField", R"({"x":{"server":1,"customUrl":2},"server":"staging"})",
                   kStaging},
        ReaderCase{"deepOther", R"({"x":)" + nested_arrays(1000) + R"(,"server":"staging"})",
                   kStaging},
        ReaderCase{"veryDeepOther", R"({"x":)" + nested_arrays(200000) + R"(,"server":"staging"})",
                   kStaging},
        ReaderCase{"otherInvalid", R"({"x":[1,],"server":"staging"})", std::nullopt},
        ReaderCase{"trailingWhitespace", "{\"server\":\"staging\"} \n\t\r\n ", kStaging},
        ReaderCase{"leadingWhitespace", " \n{\"server\":\"staging\"}", kStaging},
        ReaderCase{"trailingComma", R"({"server":"staging"},)", std::nullopt},
        ReaderCase{"secondValue", R"({"server":"staging"}{})", std::nullopt},
        ReaderCase{"trailingNul", "{\"server\":\"staging\"}\0junk"s, std::nullopt},
        ReaderCase{"byteOrderMark", "\xEF\xBB\xBF{\"server\":\"staging\"}", std::nullopt},
        ReaderCase{"notUtf8InOther", "{\"x\":\"\xff\",\"server\":\"staging\"}", std::nullopt},
        ReaderCase{"notUtf8InCustom", "{\"customUrl\":\"\xc0\xaf\"}", std::nullopt},
        ReaderCase{"formFeedIsNotWhitespace", "{\"server\":\"staging\"}\f", std::nullopt},
        ReaderCase{"loneSurrogate", R"({"customUrl":"\ud800"})", std::nullopt},
        ReaderCase{"badEscape", R"({"customUrl":"\x"})", std::nullopt},
        ReaderCase{"rawControl", "{\"customUrl\":\"a\tb\"}", std::nullopt},
        // Numbers under skipped keys are checked for their grammar only, whatever their size.
        ReaderCase{"overflowingNumberInOther", R"({"x":1e400,"server":"staging"})", kStaging},
        ReaderCase{"overflowingNumbersNested",
                   R"({"x":[-1E+400,{"y":1)" + std::string(400, '0') + R"(}],"server":"staging"})",
                   kStaging},
        ReaderCase{"overflowingNumberInArrayForm", R"(["staging",1e400])", std::nullopt},
        ReaderCase{"overflowingNumberAsServer", R"({"server":1e400})", std::nullopt},
        ReaderCase{"overflowingNumberWithGarbage", R"({"x":1e400e,"server":"staging"})",
                   std::nullopt},
        ReaderCase{"numberLikeTextInString", R"({"x":"1e400","server":"staging"})", kStaging},
        ReaderCase{"leadingZero", R"({"x":01,"server":"staging"})", std::nullopt},
        ReaderCase{"comment", "{\"server\":\"staging\"} // note", std::nullopt},
        ReaderCase{"scalar", R"("staging")", std::nullopt}, ReaderCase{"empty", "", std::nullopt},
        ReaderCase{"onlySpaces", "   ", std::nullopt},
        ReaderCase{"unclosed", R"({"server":"staging")", std::nullopt}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quenlodar
