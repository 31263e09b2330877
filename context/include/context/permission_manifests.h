#pragma once
// The permission catalogues of every command namespace that pages can address.

#include <span>
#include <string>
#include <string_view>

#include "trellis/authority.h"

namespace quenlodar::context {

// The key of the manifest of the program's own commands.
inline constexpr std::string_view kAppManifestKey = "__app-acl__";

// "allow-" or "deny-" and the command name with every '_' turned into '-'.
std::string permission_id(std::string_view prefix, std::string_view command);

// For each command, an entry that allows exactly it and one that denies exactly it.
void add_command_entries(trellis::PermissionManifest& manifest,
                         std::span<const std::string_view> commands);

// The 15 manifests, keyed "__app-acl__", "core", "core:<group>" and the plugins' names.
trellis::Manifests make_permission_manifests();

}  // namespace quenlodar::context
