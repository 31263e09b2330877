#include "trellis/result.h"

#include <cstring>

namespace trellis {

Error Error::from_errno(int code) {
  char buffer[256];
  // The GNU strerror_r answers a pointer that need not be `buffer`.
  const char* message = strerror_r(code, buffer, sizeof buffer);
  return {message, code};
}

std::string Error::text() const {
  if (!os_code) return message;
  return message + " (os error " + std::to_string(*os_code) + ")";
}

}  // namespace trellis
