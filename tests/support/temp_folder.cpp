/*
 * Two guards whose destructors undo their constructors: one removes its folder, the other restores
 * a variable. Guards on the same variable must end in reverse order.
 */
#include "test_support/temp_folder.h"

#include <cstdio>
#include <cstdlib>

namespace test_support {

TempFolder::TempFolder(const std::string& prefix) {
  // mkdtemp replaces the six X's in place, so the pattern ends up holding the real path.
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  if (std::getenv("TRELLIS_TEST_KEEP") != nullptr) return;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// NOLINTBEGIN(concurrency-mt-unsafe): the cases that change the environment run on one thread
ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // Copied before setenv can invalidate the pointer; old_ stays empty only if the variable was
  // unset.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}
// NOLINTEND(concurrency-mt-unsafe)

}  // namespace test_support
