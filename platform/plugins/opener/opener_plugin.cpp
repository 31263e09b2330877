/*
 * Puts the launch limit in front of the free function open_url and hands an Opener to the
 * application as managed state. Copies of an Opener share one limit through limit_.
 */
#include "trellis/plugins/opener_plugin.h"

#include <cstdio>

#include "trellis/app.h"

namespace trellis {

Status Opener::open_url(std::string_view url_text) const {
  LaunchLimit::Verdict verdict;
  {
    // Held for the verdict only, so neither the write nor the start of a program blocks other
    // threads.
    std::lock_guard lock(limit_->lock);
    verdict = limit_->limit.admit(LaunchLimit::Clock::now());
  }
  if (!verdict.admitted) {
    if (verdict.note) std::fprintf(stderr, "%s\n", verdict.note->c_str());
    return Error{"launches came too fast"};
  }
  // Qualified, because the plain name would call this method again.
  return trellis::open_url(url_text);
}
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

std::unique_ptr<Plugin> opener_plugin() {
  return std::make_unique<OpenerPlugin>();
}

}  // namespace trellis
