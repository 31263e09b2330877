/*
 * Tests that build_app_context, given the embedded asset table, yields the expected identity,
 * icon, scripts and authority, and an asset provider that serves the start page. Each test builds
 * its own context.
 */
#include <gtest/gtest.h>

#include "context/app_context.h"
#include "context/embedded_config.h"
#include "read_file.h"

namespace {

using namespace quenlodar::context;

TEST(BuildAppContext, AssemblesEveryPart) {
  trellis::AppContext context = build_app_context(embedded_asset_table());

  EXPECT_EQ(context.config.app_identifier, "io.quenlodar.desktop");
  EXPECT_EQ(context.package_info.package_version.to_string(), "0.1.0");

  ASSERT_TRUE(context.default_window_icon);
  EXPECT_EQ(context.default_window_icon->rgba.data(), APP_WINDOW_ICON.rgba.data());  // not copied
  // 32 by 32 pixels of four bytes each.
  EXPECT_EQ(context.default_window_icon->rgba.size(), 4096u);
  EXPECT_FALSE(context.app_icon);
  EXPECT_FALSE(context.tray_icon);

  ASSERT_EQ(context.page_api_scripts.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    // Addresses are compared and not texts: the context has to view the embedded scripts, so an
    // equal copy would fail.
    EXPECT_EQ(context.page_api_scripts[i].data(), PAGE_API_SCRIPTS[i].data());
  }

  const trellis::Authority& authority = context.authority;
  EXPECT_TRUE(authority.check_local_calls);
  EXPECT_EQ(authority.manifests.size(), 15u);
  EXPECT_EQ(authority.allowed_commands.size(), 112u);
  EXPECT_TRUE(authority.denied_commands.empty());
  EXPECT_TRUE(authority.command_scopes.empty());
  EXPECT_TRUE(authority.global_scopes.empty());
}

TEST(BuildAppContext, TheAssetProviderServesTheStartPage) {
  trellis::AppContext context = build_app_context(embedded_asset_table());
  ASSERT_TRUE(context.assets);
  context.assets->setup();
  EXPECT_EQ(context.assets->get("/index.html"), read_file(QD_SOURCE_DIR "/ui/index.html"));
  // Keys begin with a slash, and the lookup does not add a missing one.
  EXPECT_FALSE(context.assets->get("index.html"));
  std::vector<std::string> paths;
  context.assets->iterate(
      [&](std::string_view path, std::span<const std::uint8_t>) { paths.emplace_back(path); });
  // This is the stored order, which is not alphabetical.
  EXPECT_EQ(paths,
            (std::vector<std::string>{"/start.js", "/index.html", "/logo.png", "/style.css"}));
  auto hashes = context.assets->csp_hashes("/index.html");
  ASSERT_EQ(hashes.size(), 1u);
  // The quote belongs to the value, as a CSP source list writes hashes in single quotes.
  EXPECT_TRUE(hashes[0].value.starts_with("'sha256-"));
}

}  // namespace
