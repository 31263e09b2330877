/*
 * Prints a last message, then aborts the process.
 */
#include "trellis/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace trellis {

void fatal(std::string_view message) {
  // The precision is needed: a string_view may lack a terminating null.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace trellis
