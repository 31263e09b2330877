/*
 * Checks the arguments of a badge request and turns them into a BadgeRequest. read_badge_request()
 * handles the object and its label and leaves the number to read_count(), whose error it passes on
 * unchanged.
 */
#include "trellis/badge_count.h"

#include <cmath>
#include <limits>

namespace trellis::badge {
namespace {

using nlohmann::json;

constexpr const char* kBadValue = "The badge count must be a whole number from 0 up, or null.";

// Numbers from pages are doubles: beyond 2^53 they no longer name one whole number.
constexpr double kLargestExact = 9007199254740992.0;

// Gives a positive count, or none for null and 0 alike, so callers have one form of "no count".
// 3.0 is accepted as 3, while 2.5 and text are refused.
Result<std::optional<std::int64_t>> read_count(const json& value) {
  std::optional<std::int64_t> count;
  if (value.is_null()) return count;
  // Tested before is_number_integer(), which is true for unsigned values too. The range check has
  // to precede the signed conversion.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return Error{kBadValue};
    }
    count = static_cast<std::int64_t>(number);
  } else if (value.is_number_integer()) {
    count = value.get<std::int64_t>();
  } else if (value.is_number_float()) {
    const double number = value.get<double>();
    if (!std::isfinite(number) || std::trunc(number) != number || number > kLargestExact) {
      return Error{kBadValue};
    }
    count = static_cast<std::int64_t>(number);
  } else {
    return Error{kBadValue};
  }
  if (*count < 0) return Error{kBadValue};
  if (*count == 0) count.reset();
  return count;
}

}  // namespace

Result<BadgeRequest> read_badge_request(const json& args) {
  if (!args.is_object()) return Error{"set_badge_count takes an object: {label, value}."};
  BadgeRequest request;
  // A missing key and a null mean the same: the field keeps its default.
  if (auto label = args.find("label"); label != args.end() && !label->is_null()) {
    if (!label->is_string()) return Error{"The window label must be text."};
    request.label = label->get<std::string>();
  }
  if (auto value = args.find("value"); value != args.end()) {
    auto count = read_count(*value);
    if (!count) return count.error();
    request.count = count.value();
  }
  return request;
}

// The name is used as it stands: "notes" gives "notes.desktop".
std::string desktop_id_for(const std::string& program_file_name) {
  return program_file_name + ".desktop";
}

}  // namespace trellis::badge
