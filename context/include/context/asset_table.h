#pragma once
// The compiled-in files of the local origin, each stored as a complete Brotli stream under its path
// key ("/index.html"), with the script hashes for the pages' content security policy.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "trellis/context.h"

namespace quenlodar::context {

struct AssetFile {
  std::string_view path;
  std::span<const std::uint8_t> stored;  // compressed
};

struct PageHashes {
  std::string_view page;
  std::span<const trellis::CspHash> hashes;
};

// Every part refers to constant data: copying a table copies no page data.
struct AssetTable {
  std::span<const AssetFile> files;  // stored order
  std::span<const trellis::CspHash> global_hashes;
  std::span<const PageHashes> page_hashes;
  // Exact, case-sensitive look-ups into `files` and `page_hashes`.
  std::optional<std::size_t> (*find_file)(std::string_view path) = nullptr;
  std::optional<std::size_t> (*find_page)(std::string_view path) = nullptr;
};

// The start page's files, generated from ui/ at build time.
AssetTable embedded_asset_table();

// The decoded bytes of a file; none for an unknown key or a stream that does not decode.
std::optional<std::vector<std::uint8_t>> asset_get(const AssetTable& table, std::string_view path);
// Every path key with its stored bytes, in stored order.
void asset_iterate(
    const AssetTable& table,
    const std::function<void(std::string_view, std::span<const std::uint8_t>)>& visit);
// The global hashes, then the page's own.
std::vector<trellis::CspHash> asset_csp_hashes(const AssetTable& table, std::string_view page);
// Nothing to prepare: the table is constant data.
inline void asset_setup(const AssetTable&) {}

// The framework's view of the table. Keeps no state; safe to use from any thread.
class EmbeddedAssetProvider final : public trellis::AssetProvider {
 public:
  explicit EmbeddedAssetProvider(AssetTable table) : table_(table) {}
  void setup() const override { asset_setup(table_); }
  std::optional<std::vector<std::uint8_t>> get(std::string_view path) const override {
    return asset_get(table_, path);
  }
  void iterate(const std::function<void(std::string_view, std::span<const std::uint8_t>)>& visit)
      const override {
    asset_iterate(table_, visit);
  }
  std::vector<trellis::CspHash> csp_hashes(std::string_view page) const override {
    return asset_csp_hashes(table_, page);
  }

 private:
  AssetTable table_;
};

}  // namespace quenlodar::context
