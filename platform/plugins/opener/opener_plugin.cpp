#include "trellis/plugins/opener_plugin.h"

#include "trellis/app.h"

namespace trellis {
namespace {

class OpenerPlugin final : public Plugin {
 public:
  std::string name() const override { return "opener"; }

  Status initialize(App& app, const nlohmann::json& /*settings*/) override {
    app.manage(Opener{});
    return {};
  }
};

}  // namespace

std::unique_ptr<Plugin> opener_plugin() { return std::make_unique<OpenerPlugin>(); }

}  // namespace trellis
