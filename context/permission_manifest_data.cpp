/*
 * Holds the commands and default sets of the command namespaces as constant arrays, which the rows
 * of kManifests tie to their keys. manifest_data hands out those rows, and
 * make_permission_manifests turns each command into an "allow-" and a "deny-" entry and copies the
 * default set unchanged. Commands are therefore spelt with '_', but set members with '-', since a
 * member names an entry. A member that matches no entry goes unnoticed until a resolver expands
 * its set, and is fatal then.
 */
#include "permission_manifest_data.h"

namespace quenlodar::context {
namespace {

using sv = std::string_view;

// This namespace has no default set, so a capability must name each command's permission, as the
// local one does.
constexpr sv kAppAclCommands[] = {"get_settings", "open_server", "set_server"};

// The core manifest has no commands, only references to the default sets of nine other manifests.
// A new "core:" group becomes part of "core:default" only once it is listed here.
constexpr sv kCoreDefault[] = {
    "core:path:default",      "core:event:default", "core:window:default",
    "core:webview:default",   "core:app:default",   "core:image:default",
    "core:resources:default", "core:menu:default",  "core:tray:default",
};

constexpr sv kAppCommands[] = {
    "app_hide",
    "app_show",
    "bundle_type",
    "default_window_icon",
    "fetch_data_store_identifiers",
    "identifier",
    "name",
    "register_listener",
    "remove_data_store",
    "remove_listener",
    "set_app_theme",
    "set_dock_visibility",
    "supports_multiple_windows",
    "trellis_version",
    "version",
};
// Eight of the 15 commands. Hiding and showing the app, its theme, dock visibility, the default
// window icon and the data stores have to be granted by name.
constexpr sv kAppDefault[] = {
    "allow-version",         "allow-name",
    "allow-trellis-version", "allow-identifier",
    "allow-bundle-type",     "allow-register-listener",
    "allow-remove-listener", "allow-supports-multiple-windows",
};

constexpr sv kEventCommands[] = {"emit", "emit_to", "listen", "unlisten"};
// All four commands. The order differs from the one above without effect, because the resolver
// collects the commands in sorted sets.
constexpr sv kEventDefault[] = {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"};

constexpr sv kImageCommands[] = {"from_bytes", "from_path", "new", "rgba", "size"};
// All five commands, so granting the default set leaves nothing in this group to name separately.
constexpr sv kImageDefault[] = {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba",
                                "allow-size"};

// In byte order '_' comes before the lower-case letters, so "set_as_window_menu" stands ahead of
// "set_as_windows_menu_for_nsapp".
constexpr sv kMenuCommands[] = {
    "append",
    "create_default",
    "get",
    "insert",
    "is_checked",
    "is_enabled",
    "items",
    "new",
    "popup",
    "prepend",
    "remove",
    "remove_at",
    "set_accelerator",
    "set_as_app_menu",
    "set_as_help_menu_for_nsapp",
    "set_as_window_menu",
    "set_as_windows_menu_for_nsapp",
    "set_checked",
    "set_enabled",
    "set_icon",
    "set_text",
    "text",
};
// All 22 commands. One added to the list above gets its entries by itself, but joins the default
// set only with a line here.
constexpr sv kMenuDefault[] = {
    "allow-new",
    "allow-append",
    "allow-prepend",
    "allow-insert",
    "allow-remove",
    "allow-remove-at",
    "allow-items",
    "allow-get",
    "allow-popup",
    "allow-create-default",
    "allow-set-as-app-menu",
    "allow-set-as-window-menu",
    "allow-text",
    "allow-set-text",
    "allow-is-enabled",
    "allow-set-enabled",
    "allow-set-accelerator",
    "allow-set-as-windows-menu-for-nsapp",
    "allow-set-as-help-menu-for-nsapp",
    "allow-is-checked",
    "allow-set-checked",
    "allow-set-icon",
};

constexpr sv kPathCommands[] = {"basename", "dirname",   "extname", "is_absolute",
                                "join",     "normalize", "resolve", "resolve_directory"};
// All eight commands; "is_absolute", for example, appears as "allow-is-absolute".
constexpr sv kPathDefault[] = {
    "allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
    "allow-dirname",           "allow-extname", "allow-basename",  "allow-is-absolute"};

constexpr sv kResourcesCommands[] = {"close"};
// Through this member "core:default" gives a page the command key "plugin:resources|close".
constexpr sv kResourcesDefault[] = {"allow-close"};

// Names need to be unique only within their namespace: "new" is an image and a menu command too,
// and keys such as "plugin:tray|new" and "plugin:menu|new" keep them apart.
constexpr sv kTrayCommands[] = {
    "get_by_id",
    "new",
    "remove_by_id",
    "set_icon",
    "set_icon_as_template",
    "set_icon_with_as_template",
    "set_menu",
    "set_show_menu_on_left_click",
    "set_temp_dir_path",
    "set_title",
    "set_tooltip",
    "set_visible",
};
// All 12 commands, the setters included.
constexpr sv kTrayDefault[] = {
    "allow-new",
    "allow-get-by-id",
    "allow-remove-by-id",
    "allow-set-icon",
    "allow-set-menu",
    "allow-set-tooltip",
    "allow-set-title",
    "allow-set-visible",
    "allow-set-temp-dir-path",
    "allow-set-icon-as-template",
    "allow-set-icon-with-as-template",
    "allow-set-show-menu-on-left-click",
};

constexpr sv kWebviewCommands[] = {
    "clear_all_browsing_data",
    "create_webview",
    "create_webview_window",
    "get_all_webviews",
    "internal_toggle_devtools",
    "print",
    "reparent",
    "set_webview_auto_resize",
    "set_webview_background_color",
    "set_webview_focus",
    "set_webview_position",
    "set_webview_size",
    "set_webview_zoom",
    "webview_close",
    "webview_hide",
    "webview_position",
    "webview_show",
    "webview_size",
};
// Four of the 18 commands: listing the webviews, reading a position or a size, and the devtools
// toggle. Creating, closing, moving, zooming, printing and clearing the browsing data are left to
// grants by name.
constexpr sv kWebviewDefault[] = {"allow-get-all-webviews", "allow-webview-position",
                                  "allow-webview-size", "allow-internal-toggle-devtools"};

constexpr sv kWindowCommands[] = {
    "activity_name",
    "available_monitors",
    "center",
    "close",
    "create",
    "current_monitor",
    "cursor_position",
    "destroy",
    "get_all_windows",
    "hide",
    "inner_position",
    "inner_size",
    "internal_toggle_maximize",
    "is_always_on_top",
    "is_closable",
    "is_decorated",
    "is_enabled",
    "is_focused",
    "is_fullscreen",
    "is_maximizable",
    "is_maximized",
    "is_minimizable",
    "is_minimized",
    "is_resizable",
    "is_visible",
    "maximize",
    "minimize",
    "monitor_from_point",
    "outer_position",
    "outer_size",
    "primary_monitor",
    "request_user_attention",
    "scale_factor",
    "scene_identifier",
    "set_always_on_bottom",
    "set_always_on_top",
    "set_background_color",
    "set_badge_count",
    "set_badge_label",
    "set_closable",
    "set_content_protected",
    "set_cursor_grab",
    "set_cursor_icon",
    "set_cursor_position",
    "set_cursor_visible",
    "set_decorations",
    "set_effects",
    "set_enabled",
    "set_focus",
    "set_focusable",
    "set_fullscreen",
    "set_icon",
    "set_ignore_cursor_events",
    "set_max_size",
    "set_maximizable",
    "set_min_size",
    "set_minimizable",
    "set_overlay_icon",
    "set_position",
    "set_progress_bar",
    "set_resizable",
    "set_shadow",
    "set_simple_fullscreen",
    "set_size",
    "set_size_constraints",
    "set_skip_taskbar",
    "set_theme",
    "set_title",
    "set_title_bar_style",
    "set_visible_on_all_workspaces",
    "show",
    "start_dragging",
    "start_resize_dragging",
    "theme",
    "title",
    "toggle_maximize",
    "unmaximize",
    "unminimize",
};
// 28 of the 78 commands: 27 that read window or monitor state, and "internal_toggle_maximize".
// Other commands that change a window need a permission of their own, which is why both
// capabilities name "allow-set-badge-count".
constexpr sv kWindowDefault[] = {
    "allow-get-all-windows",    "allow-scale-factor",
    "allow-inner-position",     "allow-outer-position",
    "allow-inner-size",         "allow-outer-size",
    "allow-is-fullscreen",      "allow-is-minimized",
    "allow-is-maximized",       "allow-is-focused",
    "allow-is-decorated",       "allow-is-resizable",
    "allow-is-maximizable",     "allow-is-minimizable",
    "allow-is-closable",        "allow-is-visible",
    "allow-is-enabled",         "allow-title",
    "allow-current-monitor",    "allow-primary-monitor",
    "allow-monitor-from-point", "allow-available-monitors",
    "allow-cursor-position",    "allow-theme",
    "allow-is-always-on-top",   "allow-activity-name",
    "allow-scene-identifier",   "allow-internal-toggle-maximize",
};

constexpr sv kDeepLinkCommands[] = {"get_current", "is_registered", "register", "unregister"};
// Only "get_current"; asking about, adding or removing a registration needs a grant by name.
constexpr sv kDeepLinkDefault[] = {"allow-get-current"};

constexpr sv kNotificationCommands[] = {
    "batch",
    "cancel",
    "check_permissions",
    "create_channel",
    "delete_channel",
    "get_active",
    "get_pending",
    "is_permission_granted",
    "list_channels",
    "notify",
    "permission_state",
    "register_action_types",
    "register_listener",
    "remove_active",
    "request_permission",
    "show",
};
// All 16 commands. The local and the remote capability both take this set, so a member added here
// reaches the remote pages as well.
constexpr sv kNotificationDefault[] = {
    "allow-is-permission-granted",
    "allow-request-permission",
    "allow-notify",
    "allow-register-action-types",
    "allow-register-listener",
    "allow-cancel",
    "allow-get-pending",
    "allow-remove-active",
    "allow-get-active",
    "allow-check-permissions",
    "allow-show",
    "allow-batch",
    "allow-list-channels",
    "allow-delete-channel",
    "allow-create-channel",
    "allow-permission-state",
};

// The opener's default set also names allow-default-urls, an entry outside the command rule.
constexpr sv kOpenerCommands[] = {"open_path", "open_url", "reveal_item_in_dir"};
// "open_path" is left out. "allow-default-urls" carries URL scopes and no command;
// make_permission_manifests adds its entry separately, and without that entry expanding this set
// would be fatal.
constexpr sv kOpenerDefault[] = {"allow-open-url", "allow-reveal-item-in-dir",
                                 "allow-default-urls"};

constexpr sv kWindowStateCommands[] = {"filename", "restore_state", "save_window_state"};
// All three commands, so the set covers both saving and restoring.
constexpr sv kWindowStateDefault[] = {"allow-filename", "allow-restore-state",
                                      "allow-save-window-state"};

// Each row gives the key, the commands, whether a default set exists, and its members. The flag
// tells a missing set from an empty one: asking "__app-acl__" for its default is fatal, while an
// empty set would simply grant nothing. Keys must differ, as they become the keys of the manifest
// map.
constexpr ManifestData kManifests[] = {
    {"__app-acl__", kAppAclCommands, false, {}},
    {"core", {}, true, kCoreDefault},
    {"core:app", kAppCommands, true, kAppDefault},
    {"core:event", kEventCommands, true, kEventDefault},
    {"core:image", kImageCommands, true, kImageDefault},
    {"core:menu", kMenuCommands, true, kMenuDefault},
    {"core:path", kPathCommands, true, kPathDefault},
    {"core:resources", kResourcesCommands, true, kResourcesDefault},
    {"core:tray", kTrayCommands, true, kTrayDefault},
    {"core:webview", kWebviewCommands, true, kWebviewDefault},
    {"core:window", kWindowCommands, true, kWindowDefault},
    {"deep-link", kDeepLinkCommands, true, kDeepLinkDefault},
    {"notification", kNotificationCommands, true, kNotificationDefault},
    {"opener", kOpenerCommands, true, kOpenerDefault},
    {"window-state", kWindowStateCommands, true, kWindowStateDefault},
};

}  // namespace

// The rows and the arrays they view are constants with static storage, so the span stays valid for
// the whole run.
std::span<const ManifestData> manifest_data() {
  return kManifests;
}

}  // namespace quenlodar::context
