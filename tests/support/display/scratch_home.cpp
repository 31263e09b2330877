/*
 * Gives a test process its own folder tree and points the environment at it. The path is chosen
 * once, on the first call of scratch, and passed to children through TRELLIS_TEST_SCRATCH; file
 * helpers and the capture of standard error build on it.
 */
#include "scratch_home.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <fstream>
#include <sstream>

namespace test_support {

const std::filesystem::path& scratch() {
  static const std::filesystem::path folder = [] {
    if (const char* inherited = std::getenv("TRELLIS_TEST_SCRATCH")) {
      return std::filesystem::path(inherited);
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "trellis-test-XXXXXX").string();
    // mkdtemp replaces the X characters in the buffer itself, so `pattern` holds the real path
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return folder;
}

void setup_environment() {
  const auto& root = scratch();
  // Read before the setenv below, which sets the variable in the top process too; read later,
  // every process would look like a child and none would remove the folder.
  const bool child = std::getenv("TRELLIS_TEST_SCRATCH") != nullptr;
  // NOLINTBEGIN(concurrency-mt-unsafe): set before the test starts any thread
  setenv("TRELLIS_TEST_SCRATCH", root.c_str(), 1);
  setenv("HOME", (root / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  // NOLINTEND(concurrency-mt-unsafe)
  for (const char* dir : {"home", "config", "data", "cache", "runtime"}) {
    std::filesystem::create_directories(root / dir);
  }
  // The XDG runtime folder must be accessible to its owner only, whatever the umask left.
  chmod((root / "runtime").c_str(), 0700);
  if (!child) {
    // The top process owns the folder; children share it.
    static const std::filesystem::path owned = root;
    // atexit takes a plain function without captures, hence the static path. It is constructed
    // before the handler is registered, so it is still alive when the handler runs.
    std::atexit([] {
      std::error_code ignored;
      if (std::getenv("TRELLIS_TEST_KEEP") == nullptr) std::filesystem::remove_all(owned, ignored);
    });
  }
}

// A file that cannot be opened reads as an empty string.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::filesystem::path& path, const std::string& text, int mode) {
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream closes at the end of this statement, so the text is written before the
  // mode changes.
  std::ofstream(path, std::ios::binary) << text;
  chmod(path.c_str(), static_cast<mode_t>(mode));
}

StderrCapture::StderrCapture() : log_(scratch() / "stderr.log"), saved_(dup(2)) {
  std::fflush(stderr);
  const int fd = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(fd, 2);
  close(fd);
}

StderrCapture::~StderrCapture() {
  take();
}

std::string StderrCapture::take() {
  if (saved_ < 0) return {};
  // Text still buffered belongs to the capture, so it is flushed before descriptor 2 changes back.
  std::fflush(stderr);
  dup2(saved_, 2);
  close(saved_);
  saved_ = -1;
  return read_file(log_);
}

int count_of(const std::string& text, const std::string& needle) {
  int count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace test_support
