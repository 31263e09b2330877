/*
 * Maps the stored choice to an address text and parses it, falling back to the production address.
 */
#include "settings/server_choice.h"

#include <cstdio>
#include <cstdlib>
#include "trellis/fatal.h"

namespace quenlodar {
namespace {

whatwg::Url production_url() {
  auto url = whatwg::parse(PRODUCTION_URL);
  if (!url) {
    trellis::fatal("valid URL: cannot parse " + std::string(PRODUCTION_URL));
  }
  return std::move(*url);
}

}  // namespace

whatwg::Url server_url(const Settings& settings) {
  // Preset to production, so a Custom choice without a text needs no case of its own.
  std::string_view text = PRODUCTION_URL;
  switch (settings.server) {
    case ServerPreset::Production:
      break;
    case ServerPreset::Staging:
      text = STAGING_URL;
      break;
    case ServerPreset::Custom:
      // The view borrows from settings, which outlives its use here.
      if (settings.customUrl) text = *settings.customUrl;
      break;
  }
  if (auto url = whatwg::parse(text)) return std::move(*url);
  return production_url();
}

}  // namespace quenlodar
