#pragma once

#include <filesystem>

namespace trellis::gtk {

// Without a GPU that WebKit can reach (no DRM render node), or with Mesa told to rasterize in
// software, WebKitGTK still paints pages through GL, which Mesa then emulates on the CPU
// (llvmpipe): on such a system that costs each web process some 40 MiB more memory, and the
// first page some 50 ms more, than Skia's own CPU painting. There, and unless the user chose
// for themselves, this asks WebKit for CPU painting through WEBKIT_SKIA_ENABLE_CPU_RENDERING
// before GTK starts. NVIDIA's proprietary driver needs no render node, so where it is loaded
// nothing changes; nothing changes on systems with a render node either. Remove once WebKitGTK
// chooses CPU painting for software GL by itself.
void prefer_cpu_painting_without_gpu();

// The decision, from what the system offers: whether to ask for CPU painting.
bool cpu_painting_preferred(bool user_chose, bool software_gl_forced, bool has_render_node,
                            bool nvidia_driver_loaded);

// Whether the folder of DRM devices (normally /dev/dri) holds a render node ("renderD<n>").
bool has_render_node(const std::filesystem::path& dri_folder);

}  // namespace trellis::gtk
