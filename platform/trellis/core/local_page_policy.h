#pragma once
// How the local pages are described to the web view: their content type and their policy.

#include <string>
#include <string_view>
#include <vector>

#include "trellis/context.h"

namespace trellis::gtk {

// The content type of a path, by its extension; application/octet-stream when unknown.
std::string_view content_type_for(std::string_view path);

// The policy with the hash sources added to its script-src directive. Without a script-src, one
// is added with the default-src sources and the hashes; without either, scripts are unrestricted
// and the policy stays as it is.
std::string policy_with_hashes(std::string_view policy, const std::vector<CspHash>& hashes);

}  // namespace trellis::gtk
