#pragma once
// The display tests' stand-in for the compiled-in assets: the files given, the script hashes
// given for every page, and a record of the paths asked for.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "trellis/context.h"

namespace test_support {

class TestAssets : public trellis::AssetProvider {
 public:
  TestAssets(std::map<std::string, std::string> files, std::vector<std::string> hashes)
      : files_(std::move(files)), hashes_(std::move(hashes)) {}
  std::optional<std::vector<std::uint8_t>> get(std::string_view path) const override;
  void iterate(const std::function<void(std::string_view, std::span<const std::uint8_t>)>& visit)
      const override;
  std::vector<trellis::CspHash> csp_hashes(std::string_view page_path) const override;
  std::vector<std::string> requested() const;

 private:
  std::map<std::string, std::string> files_;
  std::vector<std::string> hashes_;
  mutable std::mutex mutex_;
  mutable std::vector<std::string> requested_;
};

}  // namespace test_support
