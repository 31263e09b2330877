#pragma once
// The runtime's names for the main loop's work queue, which lives in the display-free core.

#include "trellis/main_thread.h"

namespace trellis::gtk {

using trellis::call_on_main;
using trellis::close_main_thread_queue;
using trellis::make_main_thread_owned;
using trellis::mark_main_thread;
using trellis::on_main_thread;
using trellis::post_to_main;
using trellis::post_to_main_when_idle;
using trellis::run_on_main;

}  // namespace trellis::gtk
