/*
 * Hands values in and out of the shared record, with one mutex each for the pending path, the
 * one-time address and the settings. The two take functions test and clear inside one critical
 * section, so two racing callers cannot both get the same value. Answers drawn from the settings
 * are built under the lock and returned by value.
 */
#include "lib/app_state.h"

namespace quenlodar {

void AppState::replace_pending_path(std::string path) {
  std::lock_guard lock(pending_path_lock);
  pending_path = std::move(path);
}

std::optional<std::string> AppState::take_pending_path() {
  std::lock_guard lock(pending_path_lock);
  // Moving out of the optional alone would leave it engaged with a moved-from string; the exchange
  // empties it.
  return std::exchange(pending_path, std::nullopt);
}

void AppState::replace_allow_once_url(whatwg::Url url) {
  std::lock_guard lock(allow_once_url_lock);
  allow_once_url = std::move(url);
}

bool AppState::take_allow_once_if_equal(const whatwg::Url& url) {
  std::lock_guard lock(allow_once_url_lock);
  // A different address leaves the pass in place for a later navigation.
  if (!allow_once_url || allow_once_url->href() != url.href()) return false;
  allow_once_url.reset();
  return true;
}

whatwg::Url AppState::server_url() const {
  std::lock_guard lock(settings_lock);
  return quenlodar::server_url(settings);
}

SettingsView AppState::settings_view(std::string_view version) const {
  std::lock_guard lock(settings_lock);
  return quenlodar::settings_view(settings, version);
}

std::optional<Settings> AppState::replace_settings(const SettingsStep& step) {
  std::lock_guard lock(settings_lock);
  // A step that calls a settings member of this object would lock the same non-recursive mutex
  // twice.
  auto next = step(settings);
  if (next) settings = *next;
  return next;
}

whatwg::Url current_server_url(const AppState& state) {
  return state.server_url();
}

}  // namespace quenlodar
