#pragma once
// The URL opener as the framework's plugin "opener". Pages are granted none of its commands; the
// program uses its state directly.

#include <memory>
#include <mutex>
#include <string_view>

#include "trellis/plugin.h"
#include "trellis/plugins/launch_limit.h"
#include "trellis/plugins/opener.h"

namespace trellis {

class Opener {
 public:
  // The desktop's default handler for the URL's scheme, without waiting for it. Every launch of
  // the program passes one limit: three at once, then one a second; a launch over it is dropped
  // with a line on standard error (at most one line a second). Safe to call from any thread.
  Status open_url(std::string_view url_text) const;

 private:
  struct Limit {
    std::mutex lock;
    LaunchLimit limit{3, std::chrono::seconds(1)};
  };
  std::shared_ptr<Limit> limit_ = std::make_shared<Limit>();
};

std::unique_ptr<Plugin> opener_plugin();

}  // namespace trellis
