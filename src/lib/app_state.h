#pragma once
// The program's only shared mutable record. Each field has its own lock, held only inside one
// member function, so no caller can hold two locks or keep one across a call out.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "settings/server_choice.h"
#include "settings/settings_view.h"
#include "whatwg/url.h"

namespace quenlodar {

class AppState {
 public:
  explicit AppState(Settings initial = {}) : settings(std::move(initial)) {}
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  // The in-app path waiting for the next open_server; a new one discards the old.
  void replace_pending_path(std::string path);
  std::optional<std::string> take_pending_path();

  // The address that the navigation policy lets through once; a new one discards the old.
  void replace_allow_once_url(whatwg::Url url);
  // True, and the pass is used up, when `url`'s full text equals the stored one's.
  bool take_allow_once_if_equal(const whatwg::Url& url);

  // server_url of the stored settings.
  whatwg::Url server_url() const;
  SettingsView settings_view(std::string_view version) const;

  // Runs `step` on the stored settings with the settings lock held; when it answers a record, that
  // record replaces the stored one before the lock is released. Answers the new record, or none.
  using SettingsStep = std::function<std::optional<Settings>(const Settings& current)>;
  std::optional<Settings> replace_settings(const SettingsStep& step);

 private:
  mutable std::mutex pending_path_lock;
  std::optional<std::string> pending_path;

  mutable std::mutex allow_once_url_lock;
  std::optional<whatwg::Url> allow_once_url;

  mutable std::mutex settings_lock;
  Settings settings;
};

// The effective server address: production, staging or the custom address, never a failure.
whatwg::Url current_server_url(const AppState& state);

}  // namespace quenlodar
