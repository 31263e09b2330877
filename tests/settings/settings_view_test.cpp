/*
 * Checks the view of the settings that is sent out as compact JSON. settings_view combines the
 * stored choice, the address it resolves to and a version, and write_settings_view turns that into
 * text. The key order is pinned by comparing a whole string.
 */
#include "settings/settings_view.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "identity/app_identity.h"

namespace quenlodar {
namespace {

TEST(SettingsView, DefaultsAsCompactJsonInKeyOrder) {
  EXPECT_EQ(write_settings_view(settings_view(Settings{}, kAppVersion)),
            R"({"server":"production","serverUrl":"https://app.quenlodar.io/","customUrl":null,)"
            R"("servers":{"production":"https://app.quenlodar.io",)"
            R"("staging":"https://staging.quenlodar.io"},"version":"0.1.0"})");
}

TEST(SettingsView, CustomOriginAndItsServerUrl) {
  // The custom text stays as stored, while serverUrl is the parsed form and so gains the trailing
  // slash.
  const auto view = settings_view({ServerPreset::Custom, "https://localhost:3000"}, "9.9.9");
  EXPECT_EQ(view.serverUrl, "https://localhost:3000/");
  EXPECT_EQ(view.customUrl, "https://localhost:3000");
  EXPECT_EQ(view.version, "9.9.9");
  EXPECT_EQ(nlohmann::json::parse(write_settings_view(view))["server"], "custom");
}

TEST(SettingsView, StoredTextIsShownUnchangedAndEscaped) {
  // A hand-edited custom text that does not parse: the production address, the text as it is.
  const auto view = settings_view({ServerPreset::Custom, "not a \"url\"/é\n"}, kAppVersion);
  EXPECT_EQ(view.serverUrl, "https://app.quenlodar.io/");
  const std::string text = write_settings_view(view);
  // The raw search pins the escaping, with é left as it is; parsing afterwards shows that the
  // escapes lead back to the stored text.
  EXPECT_NE(text.find(R"("customUrl":"not a \"url\"/é\n")"), std::string::npos) << text;
  EXPECT_EQ(nlohmann::json::parse(text)["customUrl"], "not a \"url\"/é\n");
}

}  // namespace
}  // namespace quenlodar
