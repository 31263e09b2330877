/*
 * Writes Settings as indented JSON and reads it back from parser events, without building a
 * document tree. read_settings_json screens the raw text, then lets the JSON library drive
 * SettingsSax, which turns the callbacks for values, keys and containers into an Event for on().
 * That method follows the outer object or array and passes the events of a member's value to the
 * reader for that member until it reports Done. A callback that returns false stops the parse, so
 * the first fault ends the read.
 */
#include "settings/settings_json.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <nlohmann/json.hpp>

#include "settings/out_of_range_numbers.h"

namespace quenlodar {

void write_settings_json(const Settings& settings, std::string& buffer) {
  // ordered_json keeps the order of insertion, where plain json would sort customUrl before
  // server. The null holds the place of customUrl, so the key is written even when no URL is set.
  nlohmann::ordered_json file = {{"server", preset_name(settings.server)}, {"customUrl", nullptr}};
  if (settings.customUrl) file["customUrl"] = *settings.customUrl;
  // With the replace handler, bytes that are not UTF-8 come out as U+FFFD; the default handler
  // would throw.
  buffer += file.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

bool is_utf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    // U8_NEXT moves i past the sequence it reads and makes c negative for an ill-formed one,
    // including one cut off by the end of the text.
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

// SAX events reduced to what the settings readers look at.
enum class Kind : std::uint8_t {
  Scalar,
  Null,
  String,
  StartObject,
  Key,
  EndObject,
  StartArray,
  EndArray
};
// The text belongs to the parser and is good only during the callback, so a reader must use or
// copy it before returning.
struct Event {
  Kind kind;
  const std::string* text = nullptr;  // String and Key
};
// More waits for further events of the same value, Done means this event was its last, and Fail
// ends the whole read.
enum class Step : std::uint8_t { More, Done, Fail };

// read_server_preset: a preset name as a string, or an object whose only key is a preset name and
// whose value is null.
class ServerPresetReader {
 public:
  // The map form takes StartObject, Key, Null and EndObject through the four states in turn; the
  // string form is Done at its first event. identify stores the preset as early as the key, but
  // the caller takes it only after Done.
  Step feed(const Event& event) {
    switch (state_) {
      case State::Value:
        if (event.kind == Kind::String) return identify(*event.text) ? Step::Done : Step::Fail;
        if (event.kind != Kind::StartObject) return Step::Fail;
        state_ = State::MapKey;
        return Step::More;
      case State::MapKey:  // an empty map has no preset
        if (event.kind != Kind::Key || !identify(*event.text)) return Step::Fail;
        state_ = State::MapValue;
        return Step::More;
      case State::MapValue:
        if (event.kind != Kind::Null) return Step::Fail;
        state_ = State::MapEnd;
        return Step::More;
      case State::MapEnd:  // a second key fails
        return event.kind == Kind::EndObject ? Step::Done : Step::Fail;
    }
    return Step::Fail;
  }
  ServerPreset preset() const { return preset_; }

 private:
  enum class State : std::uint8_t { Value, MapKey, MapValue, MapEnd };
  bool identify(const std::string& name) {
    auto found = identify_server_preset(name);
    if (found.ok()) preset_ = found.value();
    return found.ok();
  }
  State state_ = State::Value;
  ServerPreset preset_ = ServerPreset::Production;
};

// Any one JSON value, dropped. Depth is a counter, so nesting costs no stack.
class ValueSkipper {
 public:
  // For {"a":[1]} the depth goes 1, 1, 2, 2, 1, 0 and the last event gives Done. A scalar at depth
  // 0 is Done at once.
  Step feed(const Event& event) {
    switch (event.kind) {
      case Kind::StartObject:
      case Kind::StartArray:
        ++depth_;
        return Step::More;
      case Kind::EndObject:
      case Kind::EndArray:
        --depth_;
        break;
      case Kind::Key:
        return Step::More;
      default:
        break;
    }
    return depth_ == 0 ? Step::Done : Step::More;
  }

 private:
  std::uint64_t depth_ = 0;
};

// Builds one Settings from one parse. container_ tells where the parser stands in the outer value,
// and field_ which member's value is in progress. The state is not reset, so each parse needs a
// new object.
class SettingsSax final : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool finished() const { return container_ == Container::Finished; }
  const Settings& settings() const { return settings_; }

  bool null() override { return on({Kind::Null}); }
  bool boolean(bool) override { return on({Kind::Scalar}); }
  bool number_integer(number_integer_t) override { return on({Kind::Scalar}); }
  bool number_unsigned(number_unsigned_t) override { return on({Kind::Scalar}); }
  bool number_float(number_float_t, const string_t&) override { return on({Kind::Scalar}); }
  bool string(string_t& text) override { return on({Kind::String, &text}); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return on({Kind::StartObject}); }
  bool key(string_t& text) override { return on({Kind::Key, &text}); }
  bool end_object() override { return on({Kind::EndObject}); }
  bool start_array(std::size_t) override { return on({Kind::StartArray}); }
  bool end_array() override { return on({Kind::EndArray}); }
  // Returning false makes sax_parse report failure through its result.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  enum class Container : std::uint8_t { Start, Object, Array, Finished };
  enum class Field : std::uint8_t { None, Server, CustomUrl, Other };

  bool on(const Event& event) {
    // This must come before the container check: in {"x":{}} the first EndObject closes x and not
    // the settings object.
    if (field_ != Field::None) return on_field_value(event);
    switch (container_) {
      case Container::Start:
        if (event.kind == Kind::StartObject) {
          container_ = Container::Object;
          return true;
        }
        if (event.kind == Kind::StartArray) {
          container_ = Container::Array;
          return true;
        }
        return false;
      case Container::Object:
        if (event.kind == Kind::EndObject) return finish();
        return begin_key(*event.text);  // the parser sends only keys or the end here
      case Container::Array:
        if (event.kind == Kind::EndArray) return finish();
        // The array form holds the fields in their order; elements may be left off the end.
        if (elements_ >= 2) return false;
        // An array element has no key event before it, so the event that opens the field is also
        // the first of its value and is fed at once.
        begin_field(elements_ == 0 ? Field::Server : Field::CustomUrl);
        ++elements_;
        return on_field_value(event);
      case Container::Finished:
        return false;
    }
    return false;
  }

  bool begin_key(const std::string& key) {
    if (key == "server") {
      // A repeated known key fails the read, even with an equal value. Other keys may repeat, as
      // their values are dropped.
      if (seen_server_) return false;
      seen_server_ = true;
      begin_field(Field::Server);
    } else if (key == "customUrl") {
      if (seen_custom_url_) return false;
      seen_custom_url_ = true;
      begin_field(Field::CustomUrl);
    } else {
      begin_field(Field::Other);
    }
    return true;
  }

  // Both readers start afresh for each value, so no state of an earlier one carries over.
  void begin_field(Field field) {
    field_ = field;
    preset_reader_ = ServerPresetReader();
    skipper_ = ValueSkipper();
  }

  bool on_field_value(const Event& event) {
    Step step = Step::Fail;
    switch (field_) {
      case Field::Server:
        step = preset_reader_.feed(event);
        if (step == Step::Done) settings_.server = preset_reader_.preset();
        break;
      case Field::CustomUrl:
        if (event.kind == Kind::Null) {
          settings_.customUrl.reset();
          step = Step::Done;
        } else if (event.kind == Kind::String) {
          settings_.customUrl = *event.text;
          step = Step::Done;
        }
        break;
      case Field::Other:
        step = skipper_.feed(event);
        break;
      case Field::None:
        break;
    }
    // Clearing the field hands the next event back to the outer container.
    if (step == Step::Done) field_ = Field::None;
    return step != Step::Fail;
  }

  bool finish() {
    container_ = Container::Finished;
    return true;
  }

  Settings settings_;
  Container container_ = Container::Start;
  Field field_ = Field::None;
  ServerPresetReader preset_reader_;
  ValueSkipper skipper_;
  bool seen_server_ = false;
  bool seen_custom_url_ = false;
  std::size_t elements_ = 0;
};

}  // namespace

std::optional<Settings> read_settings_json(std::string_view text) {
  if (!is_utf8(text)) return std::nullopt;
  // The JSON library skips a leading byte-order mark and takes a NUL byte for the end of the
  // input; neither is whitespace here. (A NUL inside a string is a raw control character anyway.)
  if (text.starts_with("\xEF\xBB\xBF") || text.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  // From here text may view what holdable keeps, so holdable has to stay alive until the parse is
  // over.
  const auto holdable = without_out_of_range_numbers(text);
  if (holdable) text = *holdable;
  SettingsSax sax;
  // Strict mode refuses anything but whitespace after the value, and comments count as faults.
  const bool parsed = nlohmann::json::sax_parse(text.begin(), text.end(), &sax,
                                                nlohmann::json::input_format_t::json,
                                                /*strict=*/true, /*ignore_comments=*/false);
  if (!parsed || !sax.finished()) return std::nullopt;
  return sax.settings();
}

}  // namespace quenlodar
