#pragma once
// The deep-link facility: registers the program's URL schemes with the desktop, knows the link the
// process was started with, and turns a second start's command line into the event
// "deep-link://new-url" with a JSON array of URL texts.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <whatwg/url.h>
#include <nlohmann/json.hpp>

#include "trellis/app.h"
#include "trellis/plugin.h"
#include "trellis/result.h"

namespace trellis {

namespace deep_link {
class DesktopTools;
}

inline constexpr std::string_view kDeepLinkEvent = "deep-link://new-url";

// The facility's state, managed by the plugin: reach it with app.try_state<DeepLink>().
class DeepLink {
 public:
  DeepLink(App app, std::vector<std::string> schemes, std::optional<whatwg::Url> start_link);

  // The configured schemes, in order.
  const std::vector<std::string>& schemes() const { return schemes_; }

  // Writes (or brings up to date) the desktop entry "<program file>-handler.desktop" in the
  // user's applications folder for the scheme, then starts update-desktop-database on that folder
  // and, after it, xdg-mime to make the entry the default handler. The tools run in the
  // background: a failure to write the entry, or a tool that is not on the search path, is
  // returned; how a tool ends is not.
  Status register_scheme(std::string_view scheme) const;

  // Waits for the desktop tools that registrations started (the plugin's exit work).
  void wait_for_desktop_tools() const;

  // The current link: the one the process was started with, or the last one a command line
  // handed over; none when there is none.
  std::optional<std::vector<whatwg::Url>> current_links() const;

  // Acts only on a command line of exactly two elements whose second parses as a URL of a
  // configured scheme: records it as current and emits the event with it on the calling thread.
  void handle_cli(const std::vector<std::string>& argv) const;

 private:
  struct Current {
    std::mutex mutex;
    std::optional<whatwg::Url> link;
  };
  App app_;
  std::vector<std::string> schemes_;
  std::shared_ptr<Current> current_;
  std::shared_ptr<deep_link::DesktopTools> tools_;
};

// The scheme list of the plugin's settings: {"desktop": {"schemes": [...]}}, whose list holds
// scheme texts or lists of them, joined in order. Anything else gives no scheme.
std::vector<std::string> deep_link_schemes(const nlohmann::json& settings);

// The link of a command line (program first): exactly one argument that parses as a URL whose
// scheme is one of `schemes`.
std::optional<whatwg::Url> link_of_command_line(const std::vector<std::string>& argv,
                                                const std::vector<std::string>& schemes);

// The plugin "deep-link".
std::unique_ptr<Plugin> deep_link_plugin();

}  // namespace trellis
