#pragma once
// The URL opener as the framework's plugin "opener". Pages are granted none of its commands; the
// program uses its state directly.

#include <memory>
#include <optional>
#include <string_view>

#include "trellis/plugin.h"
#include "trellis/plugins/opener.h"

namespace trellis {

class Opener {
 public:
  // The desktop's default handler for the URL's scheme, without waiting for it.
  std::optional<OpenFailure> open_url(std::string_view url_text) const {
    return trellis::open_url(url_text);
  }
};

std::unique_ptr<Plugin> opener_plugin();

}  // namespace trellis
