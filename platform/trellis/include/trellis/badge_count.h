#pragma once
// The arguments of "plugin:window|set_badge_count", read without any platform call.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "trellis/result.h"

namespace trellis::badge {

struct BadgeRequest {
  std::optional<std::string> label;   // the window the page names, when it names one
  std::optional<std::int64_t> count;  // none: no badge
};

// Reads {label?, value?}: a value that is a whole number from 0 up sets the count, null or absent
// clears it, and 0 clears it too, as a count of nothing shows no badge.
Result<BadgeRequest> read_badge_request(const nlohmann::json& args);

// The launcher's name of the program: the program file's name with ".desktop".
std::string desktop_id_for(const std::string& program_file_name);

}  // namespace trellis::badge
