#pragma once
// A shared library opened at run time and the functions bound from it. Libraries that are optional
// or slow to load (libcurl, the indicator library, libunity) are opened this way instead of linked.

#include <string>
#include <string_view>
#include <utility>

#include "trellis/result.h"

namespace trellis {

class SharedLibrary {
 public:
  // Opens `name` with dlopen `flags`; on failure the error's text is dlerror's, or the name when it
  // has none.
  static Result<SharedLibrary> open(const char* name, int flags);

  SharedLibrary(SharedLibrary&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  SharedLibrary& operator=(SharedLibrary&&) = delete;
  ~SharedLibrary();

  // Points `target` at the function `symbol`; false when the library lacks it.
  template <class F>
  bool bind(const char* symbol, F& target) const {
    target = reinterpret_cast<F>(symbol_address(symbol));
    return target != nullptr;
  }

  // Leaves the library loaded for the life of the process, so the bound functions stay valid.
  void keep_loaded() && { handle_ = nullptr; }

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  void* symbol_address(const char* symbol) const;

  void* handle_;
};

// The reasons that the libraries tried could not be used, one line each after a leading newline.
class LoadErrors {
 public:
  void add(std::string_view reason) {
    text_ += '\n';
    text_ += reason;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace trellis
