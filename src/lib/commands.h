#pragma once
#include "trellis/command.h"

namespace quenlodar {

// The start page's three commands: get_settings, set_server and open_server. Every other name is
// left unanswered for the framework to report.
void handle_app_command(trellis::Invocation& call);

}  // namespace quenlodar
