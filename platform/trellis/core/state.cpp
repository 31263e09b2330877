/*
 * Words the fatal error for state that was never registered, with the type's name in readable form
 * where demangling succeeds.
 */
#include "trellis/state.h"

#include <cxxabi.h>

#include <cstdlib>

#include "trellis/fatal.h"

namespace trellis {

std::string type_name(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
  // __cxa_demangle allocates with malloc, so the caller frees; free accepts the null of a failure.
  std::free(demangled);
  return name;
}

void fatal_missing_state(const std::type_info& type) {
  fatal("state not managed for type `" + type_name(type) +
        "`; register it with App::manage before using it");
}

}  // namespace trellis
