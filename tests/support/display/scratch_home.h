#pragma once
// The private home of a display test process: HOME and the XDG folders live in a fresh temporary
// folder, which a child started by the test shares and the top process removes at its end.

#include <filesystem>
#include <string>

namespace test_support {

const std::filesystem::path& scratch();
// Makes the folders and points HOME, the XDG variables and the desktop's switches at them.
void setup_environment();
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& text, int mode = 0644);

// Standard error goes to a file in the scratch home until `take` puts it back and returns what was
// written, so a case can count the lines that the code under test writes.
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  std::string take();

 private:
  std::filesystem::path log_;
  int saved_ = -1;
};

// How often `needle` stands in `text`.
int count_of(const std::string& text, const std::string& needle);

}  // namespace test_support
