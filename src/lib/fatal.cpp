/*
 * Prints a last message and ends the process.
 */
#include "lib/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace quenlodar {

void fatal(std::string_view message, std::string_view error) {
  // A string_view need not end in NUL, so the precision bounds each read.
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(message.size()), message.data(),
               static_cast<int>(error.size()), error.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace quenlodar
