#pragma once
// Assembles the compiled-in application context that the framework's build step takes.

#include "context/asset_table.h"
#include "trellis/context.h"

namespace quenlodar::context {

// Reads only constant data: two calls build equal contexts. Every failure is fatal.
trellis::AppContext build_app_context(AssetTable assets);

}  // namespace quenlodar::context
