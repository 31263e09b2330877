// When WebKit is asked to paint on the CPU: only without a GPU it can reach, never over the
// user's own choice.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "cpu_painting_without_gpu.h"
#include "test_support/temp_folder.h"

namespace trellis::gtk {
namespace {

TEST(CpuPainting, OnlyWithoutAReachableGpuAndNeverOverTheUser) {
  struct Case {
    bool user_chose, software_gl_forced, render_node, nvidia, preferred;
  };
  const Case cases[] = {
      {false, false, false, false, true},  // no GPU device: Mesa would emulate GL
      {false, false, true, false, false},  // a render node: WebKit paints on the GPU
      {false, false, false, true, false},  // NVIDIA's driver needs no render node
      {false, true, true, false, true},    // the user forced software GL
      {true, false, false, false, false},  // the user's own setting stays
      {true, true, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cpu_painting_preferred(c.user_chose, c.software_gl_forced, c.render_node, c.nvidia),
              c.preferred)
        << c.user_chose << c.software_gl_forced << c.render_node << c.nvidia;
  }
}

TEST(CpuPainting, RenderNodesAreFoundByName) {
  const test_support::TempFolder folder("dri");
  const std::filesystem::path& dri = folder.path();
  EXPECT_FALSE(has_render_node(dri / "missing"));
  EXPECT_FALSE(has_render_node(dri));
  std::ofstream(dri / "card0").put('\n');
  EXPECT_FALSE(has_render_node(dri));
  std::ofstream(dri / "renderD128").put('\n');
  EXPECT_TRUE(has_render_node(dri));
}

}  // namespace
}  // namespace trellis::gtk
