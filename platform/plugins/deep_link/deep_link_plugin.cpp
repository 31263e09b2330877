/*
 * Ties deep links to the plugin life cycle: start-up reads the schemes and the process's own
 * command line and hands the app a DeepLink, and exit waits for desktop tools still running or
 * queued.
 */
#include <fstream>
#include <iterator>

#include "trellis/deep_link.h"

namespace trellis {
namespace {

// The process's command line, program first.
std::vector<std::string> own_command_line() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> argv;
  // Each argument ends in a zero byte: "app\0x:y\0" is cut at 0 and 4. Empty arguments are kept,
  // because link_of_command_line goes by the count.
  for (std::size_t start = 0; start < bytes.size();) {
    auto end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    argv.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return argv;
}

class DeepLinkPlugin : public Plugin {
 public:
  std::string name() const override { return "deep-link"; }

  Status initialize(App& app, const nlohmann::json& settings) override {
    auto schemes = deep_link_schemes(settings);
    // Has to come before the schemes are moved into the DeepLink.
    auto start_link = link_of_command_line(own_command_line(), schemes);
    app.manage(DeepLink(app, std::move(schemes), std::move(start_link)));
    return {};
  }

  void on_exit(App& app) override {
    if (const auto* links = app.try_state<DeepLink>()) links->wait_for_desktop_tools();
  }
};

}  // namespace

std::unique_ptr<Plugin> deep_link_plugin() {
  return std::make_unique<DeepLinkPlugin>();
}

}  // namespace trellis
