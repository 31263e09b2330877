/*
 * Opens a shared library and closes it when its owner goes; addresses looked up in it must not be
 * used after that.
 */
#include "trellis/shared_library.h"

#include <dlfcn.h>

namespace trellis {

Result<SharedLibrary> SharedLibrary::open(const char* name, int flags) {
  void* handle = dlopen(name, flags);
  if (handle == nullptr) {
    // dlerror may return null, and a string cannot be built from that; the name then serves as the
    // message.
    const char* error = dlerror();
    return Error{error != nullptr ? error : name};
  }
  return SharedLibrary(handle);
}

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

void* SharedLibrary::symbol_address(const char* symbol) const {
  return dlsym(handle_, symbol);
}

}  // namespace trellis
