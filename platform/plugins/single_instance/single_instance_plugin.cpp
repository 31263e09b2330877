/*
 * Wraps SingleInstance as a plugin: initialize() claims the instance under the app's identifier
 * and on_exit() releases it, so the claim is held between those two calls.
 */
#include "trellis/plugins/single_instance_plugin.h"

#include "trellis/plugins/single_instance.h"

namespace trellis {
namespace {

class SingleInstancePlugin final : public Plugin {
 public:
  explicit SingleInstancePlugin(SecondInstanceHandler handler) : handler_(std::move(handler)) {}

  std::string name() const override { return "single-instance"; }

  Status initialize(App& app, const nlohmann::json& /*settings*/) override {
    // The callback captures copies of the app and the handler, not this plugin; an empty handler
    // is skipped.
    instance_ = SingleInstance::claim(
        app.config().app_identifier,
        [app, handler = handler_](std::vector<std::string> argv, std::string cwd) mutable {
          if (handler) handler(app, std::move(argv), std::move(cwd));
        });
    return {};
  }

  void on_exit(App& /*app*/) override {
    // Null until initialize() has stored a claim.
    if (instance_) instance_->release();
  }

 private:
  SecondInstanceHandler handler_;
  std::unique_ptr<SingleInstance> instance_;
};

}  // namespace

std::unique_ptr<Plugin> single_instance_plugin(SecondInstanceHandler handler) {
  return std::make_unique<SingleInstancePlugin>(std::move(handler));
}

}  // namespace trellis
