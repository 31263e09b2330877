// The application builder: plugins, the command handler and the setup hook; build opens the
// display and initializes the plugins in order.

#include <gtk/gtk.h>

#include "app_core.h"
#include "cpu_painting_without_gpu.h"
#include "main_thread.h"
#include "nvidia_dmabuf_workaround.h"
#include "trellis/app.h"
#include "trellis/badge.h"
#include "trellis/fatal.h"
#include "trellis/launch_key.h"
#include "window_icon.h"

namespace trellis {

Builder::Builder() : launch_key_(launch_key()) {}
Builder::Builder(Builder&&) noexcept = default;
Builder& Builder::operator=(Builder&&) noexcept = default;
Builder::~Builder() = default;

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::command_handler(CommandHandler handler) {
  command_handler_ = std::move(handler);
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Result<App> Builder::build(AppContext context) {
  gtk::apply_nvidia_dmabuf_workaround();
  gtk::prefer_cpu_painting_without_gpu();
  if (!gtk_init_check(nullptr, nullptr)) fatal("Failed to initialize gtk backend!");
  gtk::mark_main_thread();

  auto core = std::make_shared<gtk::AppCore>(std::move(context), std::move(launch_key_));
  core->command_handler = std::move(command_handler_);
  core->setup = std::move(setup_);
  core->plugins = std::move(plugins_);
  // The framework's own window command group (the launcher badge) serves after the program's
  // plugins, unless the program brought a "window" plugin of its own.
  if (core->plugin_named("window") == nullptr) core->plugins.push_back(window_badge_plugin());
  if (core->context.assets) core->context.assets->setup();
  if (core->context.default_window_icon) {
    gtk::set_default_window_icon(*core->context.default_window_icon);
  }

  App app(core);
  for (const auto& plugin : core->plugins) {
    const auto& all = core->context.config.plugin_settings;
    const std::string name = plugin->name();
    const nlohmann::json settings =
        all.is_object() && all.contains(name) ? all.at(name) : nlohmann::json();
    if (Status status = plugin->initialize(app, settings); !status) {
      return Error{"plugin " + name + " failed to initialize: " + status.error().message};
    }
  }
  return app;
}

}  // namespace trellis
