#include "settings/io_error.h"

#include <cstring>

namespace quenlodar {

IoError IoError::from_errno(int code) {
  char buffer[256];
  // The GNU strerror_r answers a pointer that need not be `buffer`.
  const char* message = strerror_r(code, buffer, sizeof buffer);
  return {code, message};
}

std::string IoError::text() const {
  if (!os_code) return description;
  return description + " (os error " + std::to_string(*os_code) + ")";
}

}  // namespace quenlodar
