#pragma once
// The program's entry and start-up.

namespace quenlodar {

// The process's main function: runs the program and never returns.
[[noreturn]] void app_main();

// Configures the framework (plugins, command handler, setup hook), builds the compiled-in context
// on a thread of its own, builds the application and hands the main thread to the event loop.
[[noreturn]] void run();

}  // namespace quenlodar
