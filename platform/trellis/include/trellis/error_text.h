#pragma once
// The text of an errno value, as strerror gives it, but safe to call on any thread.

#include <cstring>
#include <string>

namespace trellis {

inline std::string error_text(int error) {
  char buffer[256];
  // The GNU strerror_r returns the text, which need not be in `buffer`.
  return ::strerror_r(error, buffer, sizeof buffer);
}

}  // namespace trellis
