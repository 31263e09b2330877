/*
 * Builds an error from an errno value and words it, as in "message (os error 2)".
 */
#include "trellis/result.h"

#include "trellis/error_text.h"

namespace trellis {

Error Error::from_errno(int code) {
  return {error_text(code), code};
}

std::string Error::text() const {
  if (!os_code) return message;
  return message + " (os error " + std::to_string(*os_code) + ")";
}

}  // namespace trellis
