/*
 * Gathers facts from the environment, the device folder and the loaded kernel modules, passes them
 * to a decision free of side effects, and sets WebKit's variable only if that says yes.
 */
#include "cpu_painting_without_gpu.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <system_error>

namespace trellis::gtk {

bool cpu_painting_preferred(bool user_chose, bool software_gl_forced, bool has_render_node,
                            bool nvidia_driver_loaded) {
  if (user_chose) return false;
  // Forced software GL wins even where a render node or the NVIDIA driver is present.
  if (software_gl_forced) return true;
  return !has_render_node && !nvidia_driver_loaded;
}

bool has_render_node(const std::filesystem::path& dri_folder) {
  std::error_code error;
  // With the error_code forms, a missing or unreadable folder ends the loop and counts as no
  // render node instead of throwing.
  for (std::filesystem::directory_iterator it(dri_folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

void prefer_cpu_painting_without_gpu() {
  const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  const bool software_gl_forced =
      software != nullptr && software[0] != '\0' && std::strcmp(software, "0") != 0;
  if (!cpu_painting_preferred(std::getenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING") != nullptr,
                              software_gl_forced, has_render_node("/dev/dri"),
                              access("/sys/module/nvidia", F_OK) == 0)) {
    return;
  }
  // NOLINTNEXTLINE(concurrency-mt-unsafe): before GTK starts, while no other thread runs
  setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", 0);
}

}  // namespace trellis::gtk
