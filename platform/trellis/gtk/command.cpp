/*
 * Moves the by-value arguments into the call object, so the strings and args live as long as the
 * Invocation does.
 */
#include "trellis/command.h"

namespace trellis {

Invocation::Invocation(App app, Window window, std::string key, std::string command,
                       nlohmann::json args, Responder responder)
    : app_(std::move(app)),
      window_(std::move(window)),
      key_(std::move(key)),
      command_(std::move(command)),
      args_(std::move(args)),
      responder_(std::move(responder)) {}

}  // namespace trellis
