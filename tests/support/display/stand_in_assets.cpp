/*
 * Serves assets from a map in memory and logs each lookup. The mutex guards only that log; the
 * files and hashes stay as constructed, so they are read without it.
 */
#include "stand_in_assets.h"

namespace test_support {

// The path is logged even when no file matches. The match is exact, leading slash included.
std::optional<std::vector<std::uint8_t>> TestAssets::get(std::string_view path) const {
  {
    std::lock_guard lock(mutex_);
    requested_.emplace_back(path);
  }
  auto it = files_.find(std::string(path));
  if (it == files_.end()) return std::nullopt;
  return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
}

void TestAssets::iterate(
    const std::function<void(std::string_view, std::span<const std::uint8_t>)>& visit) const {
  for (const auto& [path, text] : files_) {
    // The bytes are a view into the stored text, not a copy.
    visit(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
}

std::vector<trellis::CspHash> TestAssets::csp_hashes(std::string_view /*page_path*/) const {
  std::vector<trellis::CspHash> hashes;
  for (const auto& hash : hashes_) hashes.push_back({trellis::CspHashKind::Script, hash});
  return hashes;
}

std::vector<std::string> TestAssets::requested() const {
  std::lock_guard lock(mutex_);
  return requested_;
}

}  // namespace test_support
