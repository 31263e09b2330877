#include "nvidia_dmabuf_workaround.h"

#include <unistd.h>

#include <cstdlib>

namespace trellis::gtk {

void apply_nvidia_dmabuf_workaround() {
  if (std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER") != nullptr) return;
  if (access("/sys/module/nvidia", F_OK) != 0) return;
  // NOLINTNEXTLINE(concurrency-mt-unsafe): before GTK starts, while no other thread runs
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
}

}  // namespace trellis::gtk
