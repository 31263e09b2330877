#pragma once
// The stored server choice and the server address it stands for.

#include <optional>
#include <string>
#include <string_view>

#include "identity/app_identity.h"
#include "settings/server_preset.h"
#include "whatwg/url.h"

namespace quenlodar {

inline constexpr std::string_view STAGING_URL = "https://staging.quenlodar.io";

struct Settings {
  ServerPreset server = ServerPreset::Production;
  // An origin text when set_server made it; anything at all when read from the file.
  std::optional<std::string> customUrl;

  friend bool operator==(const Settings&, const Settings&) = default;
};

// The server address of a choice. A custom text that is missing or does not parse gives the
// production address. Never fails.
whatwg::Url server_url(const Settings& settings);

// Scheme, host and port equal (default ports filled in); opaque origins equal nothing. The URL
// layer's own rule, named here so that callers in this namespace and ADL find the same function.
using whatwg::same_origin;

}  // namespace quenlodar
