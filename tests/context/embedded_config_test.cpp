/*
 * Checks the values built into the program against literals written out here and against files of
 * the source tree. EmbeddedConfig and AppPackageInfo are first turned into the trellis types, and
 * the tests read the results field by field. The icon and the page scripts are constants, checked
 * by size and content.
 */
#include <gtest/gtest.h>

#include "context/embedded_config.h"
#include "read_file.h"

namespace {

using namespace quenlodar::context;

TEST(EmbeddedConfig, LocalPagePolicyIsExact) {
  EXPECT_EQ(LOCAL_PAGE_CSP,
            "default-src 'self'; img-src 'self' data:; style-src 'self'; script-src 'self'; "
            "connect-src 'self' ipc: http://ipc.localhost https: http://localhost:* "
            "http://127.0.0.1:*");
  // The literals join to 79 + 71 + 18 = 168 characters, counting the space that ends each of the
  // first two.
  EXPECT_EQ(LOCAL_PAGE_CSP.size(), 168u);
}

TEST(EmbeddedConfig, HoldsTheProgramsValues) {
  trellis::Config config = EmbeddedConfig{};
  EXPECT_EQ(config.product_name, "Quenlodar");
  EXPECT_EQ(config.version_text, "0.1.0");
  EXPECT_EQ(config.app_identifier, "io.quenlodar.desktop");
  EXPECT_EQ(config.local_page_policy, std::string(LOCAL_PAGE_CSP));
  // Comparing parsed JSON leaves spacing and key order out of the check.
  EXPECT_EQ(config.plugin_settings,
            nlohmann::json::parse(R"({"deep-link":{"desktop":{"schemes":["quenlodar"]}}})"));
  EXPECT_FALSE(config.freeze_object_prototype);
  EXPECT_TRUE(config.global_page_api);
  EXPECT_FALSE(config.gtk_application_id);
}

TEST(AppPackageInfo, ParsesTheVersionAndPrintsItBack) {
  trellis::PackageInfo info = AppPackageInfo{};
  EXPECT_EQ(info.display_name, "Quenlodar");
  EXPECT_EQ(info.package_version.major, 0u);
  EXPECT_EQ(info.package_version.minor, 1u);
  EXPECT_EQ(info.package_version.patch, 0u);
  EXPECT_TRUE(info.package_version.pre.empty());
  EXPECT_TRUE(info.package_version.build.empty());
  EXPECT_EQ(info.package_version.to_string(), "0.1.0");
  EXPECT_FALSE(info.authors.empty());
  EXPECT_EQ(info.description, "Quenlodar desktop app for macOS, Windows and Linux");
  EXPECT_EQ(info.description.size(), 50u);
  EXPECT_EQ(info.package_name, "quenlodar-desktop");
}

TEST(AppWindowIcon, IsAnOpaque32By32RgbaImage) {
  EXPECT_EQ(APP_WINDOW_ICON.width, 32u);
  EXPECT_EQ(APP_WINDOW_ICON.height, 32u);
  ASSERT_EQ(APP_WINDOW_ICON.rgba.size(), 4096u);
  // Starts at the first alpha byte and steps a whole pixel: 32 * 32 * 4 is 4096 bytes, so i runs
  // from 3 to 4095, pixels 0 to 1023.
  for (std::size_t i = 3; i < APP_WINDOW_ICON.rgba.size(); i += 4) {
    ASSERT_EQ(APP_WINDOW_ICON.rgba[i], 255) << "pixel " << i / 4;
  }
}

TEST(PageApiScripts, AreTheFrameworkScriptThenThePluginScripts) {
  const char* const sources[] = {
      "/platform/trellis/js/core.js",          "/platform/plugins/deep_link/api.js",
      "/platform/plugins/notification/api.js", "/platform/plugins/opener/api.js",
      "/platform/plugins/window_state/api.js",
  };
  // Stops the test on a wrong count, so the loop can't index past the scripts. Position counts:
  // two swapped scripts fail.
  ASSERT_EQ(PAGE_API_SCRIPTS.size(), std::size(sources));
  for (std::size_t i = 0; i < std::size(sources); ++i) {
    EXPECT_EQ(PAGE_API_SCRIPTS[i], read_text(std::string(QD_SOURCE_DIR) + sources[i]))
        << sources[i];
  }
}

}  // namespace
