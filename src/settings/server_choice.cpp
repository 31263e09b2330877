#include "settings/server_choice.h"

#include <cstdio>
#include <cstdlib>

namespace quenlodar {
namespace {

whatwg::Url production_url() {
  auto url = whatwg::parse(PRODUCTION_URL);
  if (!url) {
    std::fprintf(stderr, "valid URL: cannot parse %.*s\n", static_cast<int>(PRODUCTION_URL.size()),
                 PRODUCTION_URL.data());
    std::abort();
  }
  return std::move(*url);
}

}  // namespace

whatwg::Url server_url(const Settings& settings) {
  std::string_view text = PRODUCTION_URL;
  switch (settings.server) {
    case ServerPreset::Production:
      break;
    case ServerPreset::Staging:
      text = STAGING_URL;
      break;
    case ServerPreset::Custom:
      if (settings.customUrl) text = *settings.customUrl;
      break;
  }
  if (auto url = whatwg::parse(text)) return std::move(*url);
  return production_url();
}

}  // namespace quenlodar
