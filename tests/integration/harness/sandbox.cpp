/*
 * Builds the surroundings of one run: settings, shell scripts in place of desktop tools, and the
 * environment that leads to them. The constructor writes one script per tool into bin, and
 * environment() puts that folder first on PATH, so a lookup by name finds the script. Each script
 * appends its arguments to a log in the calls folder, which calls() splits back into lists.
 */
#include "sandbox.h"

#include <cstdlib>

namespace integration {
namespace {

// Between the arguments of one call, and after each call.
constexpr char kUnitSeparator = '\x1f';
constexpr char kRecordSeparator = '\x1e';

const char* const kStandIns[] = {"xdg-open", "xdg-mime", "update-desktop-database"};

// A piece counts only once its separator has come: with ';' the text "a;;b;c" gives "a", "" and
// "b", so empty arguments survive and "c" is dropped.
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

Sandbox::Sandbox() {
  for (const char* folder : {"bin", "calls"}) std::filesystem::create_directories(root() / folder);
  for (const char* tool : kStandIns) write_stand_in(tool);
}

// The script puts a unit separator after each argument and one record separator after the call. A
// call with x and y therefore logs x, unit, y, unit, record, and a call without arguments logs the
// record separator alone, which calls() returns as an empty list.
void Sandbox::write_stand_in(const std::string& tool) const {
  const auto script = root() / "bin" / tool;
  const auto log = root() / "calls" / tool;
  // One write per call, so that calls at the same time do not interleave.
  write_file(
      script,
      std::string("#!/bin/sh\nrecord=\nfor argument in \"$@\"; do record=\"$record$argument") +
          kUnitSeparator + "\"; done\nprintf '%s" + kRecordSeparator + "' \"$record\" >> '" +
          log.string() + "'\n",
      0755);
}

std::vector<std::vector<std::string>> Sandbox::calls(const std::string& tool) const {
  std::vector<std::vector<std::string>> calls;
  for (const auto& record : split(read_file(root() / "calls" / tool), kRecordSeparator)) {
    calls.push_back(split(record, kUnitSeparator));
  }
  return calls;
}

// The origin goes into the JSON unescaped, so it must hold no quotes or backslashes.
void Sandbox::choose_server(const std::string& origin) const {
  write_settings("{\"server\": \"custom\", \"customUrl\": \"" + origin + "\"}");
}

void Sandbox::write_settings(const std::string& bytes) const {
  write_file(app_config() / "settings.json", bytes);
}

std::vector<std::string> Sandbox::environment(const std::string& bus_address,
                                              const std::optional<std::string>& display) const {
  const char* path = std::getenv("PATH");
  std::vector<std::string> env = home_.environment();
  env.insert(env.end(), {
                            "DBUS_SESSION_BUS_ADDRESS=" + bus_address,
                            "PATH=" + (root() / "bin").string() + ":" +
                                (path != nullptr ? path : "/usr/bin:/bin"),
                            "NO_AT_BRIDGE=1",
                            "LANG=C.UTF-8",
                        });
  if (display) env.push_back("DISPLAY=" + *display);
  // Program passes this list as the child's whole environment, so a variable of the test process
  // reaches it only when copied here.
  if (const char* xauthority = std::getenv("XAUTHORITY")) {
    env.push_back(std::string("XAUTHORITY=") + xauthority);
  }
  return env;
}

}  // namespace integration
