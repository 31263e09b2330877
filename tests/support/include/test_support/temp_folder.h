#pragma once
// Scratch folders and environment variables that a test sets for its own life.

#include <filesystem>
#include <optional>
#include <string>

namespace test_support {

// A fresh folder under the temporary folder, named after `prefix`, removed with everything in it
// (unless TRELLIS_TEST_KEEP is set, for looking at what a failed test left).
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "qd-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Sets (or, with nullptr, unsets) one environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace test_support
