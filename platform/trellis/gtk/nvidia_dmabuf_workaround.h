#pragma once

namespace trellis::gtk {

// WebKitGTK's DMA-BUF renderer shows blank or flickering windows with NVIDIA's proprietary driver.
// Where that driver is loaded, and unless the user chose for themselves, this turns the renderer
// off through WEBKIT_DISABLE_DMABUF_RENDERER before GTK starts. Remove once the WebKitGTK versions
// we support render correctly on that driver. Nothing changes anywhere else.
void apply_nvidia_dmabuf_workaround();

}  // namespace trellis::gtk
