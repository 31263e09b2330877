#pragma once
// The compiled-in application context that a program hands to the framework's build step:
// configuration, package identity, icons, page assets, page API scripts and the command authority.
// Pure data and logic: nothing here needs a display.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "trellis/authority.h"

namespace trellis {

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre, build;
  static std::optional<SemVer> parse(std::string_view text);
  std::string to_string() const;
};

struct Config {
  std::optional<std::string> product_name;
  std::optional<std::string> version_text;
  std::string app_identifier;
  std::optional<std::string> local_page_policy;
  nlohmann::json plugin_settings = nlohmann::json::object();  // plugin name -> settings
  bool freeze_object_prototype = false;
  bool global_page_api = true;
  bool gtk_application_id = false;
};

struct PackageInfo {
  std::string display_name;
  SemVer package_version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// RGBA pixels, rows top to bottom, referring to constant data.
struct Icon {
  std::span<const std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

enum class CspHashKind : std::uint8_t { Script };
struct CspHash {
  CspHashKind kind = CspHashKind::Script;
  std::string_view value;  // "'sha256-…'"
};

// The compiled-in local pages. Operations keep no state and may be called from any thread.
class AssetProvider {
 public:
  virtual ~AssetProvider() = default;
  virtual void setup() const {}
  // The decoded bytes of a path key such as "/index.html"; none for an unknown key or a bad stream.
  virtual std::optional<std::vector<std::uint8_t>> get(std::string_view path) const = 0;
  // Every path key with its stored (compressed) bytes, in stored order.
  virtual void iterate(
      const std::function<void(std::string_view, std::span<const std::uint8_t>)>& visit) const = 0;
  // The hash sources for a page's content security policy: global ones, then the page's own.
  virtual std::vector<CspHash> csp_hashes(std::string_view page_path) const = 0;
};

struct AppContext {
  Config config;
  std::unique_ptr<AssetProvider> assets;
  std::optional<Icon> default_window_icon;
  std::optional<Icon> app_icon;
  std::optional<Icon> tray_icon;
  PackageInfo package_info;
  Authority authority;
  std::vector<std::string_view> page_api_scripts;  // injected in this order; the core one first
};

}  // namespace trellis
