#pragma once
// The notification plugin: pages call "plugin:notification|<command>" to show desktop
// notifications through the session bus service "org.freedesktop.Notifications".
//
// Commands and their answers:
// - notify, show: {title, body?, icon?, tag?} (or the same under "options") -> the id;
//   a notification with the tag of one still shown replaces it;
// - batch: {notifications: [options, ...]} -> the ids, in order;
// - cancel, remove_active: {notifications: [id or {id}, ...]} closes those this process sent;
//   without the list, every one it sent -> null;
// - get_active: -> [{id, title, body, tag?}] of those sent and not yet closed;
// - is_permission_granted -> true; request_permission, permission_state, check_permissions ->
//   "granted": a desktop program needs no consent to notify;
// - create_channel, delete_channel, list_channels, get_pending, register_action_types,
//   register_listener: refused, the desktop has no such thing.
// Title and body are cut to 64 KiB each. Pages may show 10 notifications in a row and then 3 a
// second; more are refused.
// An icon is an absolute file path, a file: URI or an icon-theme name; web addresses are not
// fetched and give no icon.

#include <memory>

#include "trellis/plugin.h"

namespace trellis {

std::unique_ptr<Plugin> notification_plugin();

}  // namespace trellis
