// The settings reader over arbitrary bytes: it must not crash, and whatever it accepts must come
// back unchanged through the writer.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "settings/settings_json.h"
#include "settings/settings_view.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quenlodar;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto settings = read_settings_json(text);
  if (!settings) return 0;

  std::string written;
  write_settings_json(*settings, written);
  if (read_settings_json(written) != settings) std::abort();

  // The view of any record that the file can hold is valid JSON.
  const std::string view = write_settings_view(settings_view(*settings, "0.1.0"));
  if (!nlohmann::json::accept(view)) std::abort();
  return 0;
}
