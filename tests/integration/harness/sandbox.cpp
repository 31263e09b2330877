#include "sandbox.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace integration {
namespace {

// Between the arguments of one call, and after each call.
constexpr char kUnitSeparator = '\x1f';
constexpr char kRecordSeparator = '\x1e';

const char* const kStandIns[] = {"xdg-open", "xdg-mime", "update-desktop-database"};

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text) {
    if (c == separator) {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  return pieces;  // text after the last separator is an unfinished write
}

}  // namespace

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

Sandbox::Sandbox() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quenlodar-it-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  root_ = pattern;
  for (const char* folder : {"home", "config", "data", "cache", "bin", "calls"}) {
    std::filesystem::create_directories(root_ / folder);
  }
  std::filesystem::create_directories(root_ / "runtime");
  chmod((root_ / "runtime").c_str(), 0700);
  for (const char* tool : kStandIns) write_stand_in(tool);
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void Sandbox::write_stand_in(const std::string& tool) const {
  const auto script = root_ / "bin" / tool;
  const auto log = root_ / "calls" / tool;
  // One write per call, so that calls at the same time do not interleave.
  write_file(
      script,
      std::string("#!/bin/sh\nrecord=\nfor argument in \"$@\"; do record=\"$record$argument") +
          kUnitSeparator + "\"; done\nprintf '%s" + kRecordSeparator + "' \"$record\" >> '" +
          log.string() + "'\n");
  chmod(script.c_str(), 0755);
}

std::vector<std::vector<std::string>> Sandbox::calls(const std::string& tool) const {
  std::vector<std::vector<std::string>> calls;
  for (const auto& record : split(read_file(root_ / "calls" / tool), kRecordSeparator)) {
    calls.push_back(split(record, kUnitSeparator));
  }
  return calls;
}

void Sandbox::choose_server(const std::string& origin) const {
  write_settings("{\"server\": \"custom\", \"customUrl\": \"" + origin + "\"}");
}

void Sandbox::write_settings(const std::string& bytes) const {
  write_file(app_config() / "settings.json", bytes);
}

std::vector<std::string> Sandbox::environment(const std::string& bus_address,
                                              const std::optional<std::string>& display) const {
  const char* path = std::getenv("PATH");
  std::vector<std::string> env = {
      "HOME=" + (root_ / "home").string(),
      "XDG_CONFIG_HOME=" + config_home().string(),
      "XDG_DATA_HOME=" + data_home().string(),
      "XDG_CACHE_HOME=" + (root_ / "cache").string(),
      "XDG_RUNTIME_DIR=" + (root_ / "runtime").string(),
      "DBUS_SESSION_BUS_ADDRESS=" + bus_address,
      "PATH=" + (root_ / "bin").string() + ":" + (path != nullptr ? path : "/usr/bin:/bin"),
      "NO_AT_BRIDGE=1",
      "LANG=C.UTF-8",
  };
  if (display) env.push_back("DISPLAY=" + *display);
  if (const char* xauthority = std::getenv("XAUTHORITY")) {
    env.push_back(std::string("XAUTHORITY=") + xauthority);
  }
  return env;
}

}  // namespace integration
