#pragma once
// The single-instance facility as the framework's plugin "single-instance": it claims the instance
// while the application is built (a later start hands over and exits there) and gives the bus name
// up when the event loop ends.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "trellis/app.h"
#include "trellis/plugin.h"

namespace trellis {

// Runs on the facility's own thread, never on the main thread.
using SecondInstanceHandler =
    std::function<void(App& app, std::vector<std::string> argv, std::string cwd)>;

std::unique_ptr<Plugin> single_instance_plugin(SecondInstanceHandler handler);

}  // namespace trellis
