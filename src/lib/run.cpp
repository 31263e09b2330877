/*
 * Assembles the application and enters its event loop. The plugins, command handler and setup hook
 * are registered on the Builder first, and the context is then produced on a helper thread that
 * the caller waits for. The two threads share one ContextThread record on the caller's stack.
 * Failing to start that thread or to build the application ends the process.
 */
#include <pthread.h>

#include <cstring>
#include <optional>

#include "context/app_context.h"
#include "context/asset_table.h"
#include "lib/app.h"
#include "lib/commands.h"
#include "lib/deep_link_handlers.h"
#include "lib/setup.h"
#include "lib/window_handlers.h"
#include "trellis/app.h"
#include "trellis/deep_link.h"
#include "trellis/error_text.h"
#include "trellis/fatal.h"
#include "trellis/notification.h"
#include "trellis/plugins/opener_plugin.h"
#include "trellis/plugins/single_instance_plugin.h"
#include "trellis/window_state.h"

namespace quenlodar {
namespace {

// This is 8 * 1024 * 1024 = 8,388,608 bytes. The failure text below names the size too, so change
// both together.
constexpr std::size_t kContextStackSize = std::size_t{8} * 1024 * 1024;
// Names the thread that builds the generated application context (at most 15 bytes).
constexpr char kContextThreadName[] = "gen-app-context";

// The caller fills in assets and the thread fills in context, which stays empty until then.
struct ContextThread {
  context::AssetTable assets;
  std::optional<trellis::AppContext> context;
};

void* build_context(void* arg) {
  auto* start = static_cast<ContextThread*>(arg);
  // The name is exactly 15 bytes long; with one more, the call would fail and leave the thread's
  // name unchanged.
  pthread_setname_np(pthread_self(), kContextThreadName);
  start->context.emplace(context::build_app_context(start->assets));
  return nullptr;
}

// The context is large constant data, built once on a thread with a stack of its own size.
trellis::AppContext build_context_on_thread() {
  ContextThread start{context::embedded_asset_table(), std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStackSize);
  pthread_t thread;
  const int error = pthread_create(&thread, &attr, build_context, &start);
  pthread_attr_destroy(&attr);
  // pthread_create returns its error number and does not set errno, so the text is made from the
  // returned value.
  if (error != 0)
    trellis::fatal(std::string("unable to create thread with 8MiB stack: ") +
                   trellis::error_text(error));
  // The join must come before context is read: it keeps start alive while the thread uses it and
  // makes the thread's writes visible here.
  pthread_join(thread, nullptr);
  return std::move(*start.context);
}

}  // namespace

void app_main() {
  run();
}

void run() {
  trellis::Builder builder;
  builder.plugin(trellis::single_instance_plugin(on_second_instance))
      .plugin(trellis::deep_link_plugin())
      .plugin(trellis::notification_plugin())
      .plugin(trellis::opener_plugin())
      .plugin(trellis::window_state_plugin({".window-state.json", trellis::kStateAll}))
      .command_handler(handle_app_command)
      .setup(setup);

  auto app = builder.build(build_context_on_thread());
  if (!app)
    trellis::fatal("error while building the Quenlodar desktop app: " + app.error().message);
  app.value().run(on_run_event);
}

}  // namespace quenlodar
