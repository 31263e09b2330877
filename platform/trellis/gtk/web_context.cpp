/*
 * Makes one WebKit context on the first request and answers the same one later, so the views share
 * cookies, cache and the local page scheme.
 */
#include "web_context.h"

#include "app_core.h"
#include "local_scheme.h"

namespace trellis::gtk {
namespace {

glib::Owned<WebKitWebsiteDataManager> make_data_manager(const AppCore& core) {
  const auto folder = core.paths.app_data_dir();
  // Without a data folder, website data stays in memory and is lost at exit.
  if (!folder)
    return glib::Owned<WebKitWebsiteDataManager>(webkit_website_data_manager_new_ephemeral());
  const std::string data = folder->string();
  const std::string cache = (*folder / "cache").string();
  glib::Owned<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  const std::string cookies = (*folder / "cookies.sqlite").string();
  // Cookies need their own file: the manager's base folders alone do not make them persistent.
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(manager.get()), cookies.c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return manager;
}

}  // namespace

WebKitWebContext* shared_web_context(AppCore& core) {
  if (!core.web_context) {
    auto manager = make_data_manager(core);
    core.web_context.reset(webkit_web_context_new_with_website_data_manager(manager.get()));
    // Registered as soon as the context exists, so the first load can already be a local page.
    register_local_scheme(core.web_context.get(), core);
  }
  return core.web_context.get();
}

}  // namespace trellis::gtk
