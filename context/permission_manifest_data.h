#pragma once
// The catalogue of every command namespace as plain data: its commands and its default set.

#include <span>
#include <string_view>

namespace quenlodar::context {

struct ManifestData {
  std::string_view key;
  std::span<const std::string_view> commands;  // ascending byte order
  bool has_default_set = true;
  std::span<const std::string_view> default_set;  // stored order
};

// The 15 namespaces in key order.
std::span<const ManifestData> manifest_data();

}  // namespace quenlodar::context
