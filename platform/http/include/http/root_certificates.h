#pragma once
// The public root certificates that https requests trust: Mozilla's set as the build machine's
// ca-certificates package ships it, compiled in, so the system's store never decides.

#include <string_view>

namespace http {

// Concatenated PEM blocks, one certificate each.
std::string_view builtin_root_certificates();

}  // namespace http
