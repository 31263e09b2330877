/*
 * Checks the permission tables that make_permission_manifests() returns: a map from manifest key
 * to entries by identifier plus an optional default set. The fixture holds the map, and its
 * helpers pull out one manifest, its identifiers in map order or its default set in stored order.
 * The tests go from counts, through rules that loops apply across the manifests, to exact lists
 * and look-ups for chosen ones. A permission added or removed therefore needs its row count and
 * the total changed, as well as any list that names it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "context/permission_manifests.h"

namespace {

using quenlodar::context::make_permission_manifests;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class PermissionManifests : public ::testing::Test {
 protected:
  // at() throws for an unknown key, so a mistyped key fails the test instead of adding an empty
  // manifest. The reference points into the fixture's own map.
  const trellis::PermissionManifest& manifest(const std::string& key) const {
    return manifests.at(key);
  }
  std::vector<std::string> entry_ids(const std::string& key) const {
    std::vector<std::string> ids;
    for (const auto& [id, entry] : manifest(key).entries) ids.push_back(id);
    return ids;
  }
  // value() throws when the manifest has no default set, as with __app-acl__, so call this only
  // for keys that have one.
  std::vector<std::string> default_set(const std::string& key) const {
    return manifest(key).default_set.value().members;
  }

  // GoogleTest makes a new fixture object for each test, so each gets a freshly built map.
  trellis::Manifests manifests = make_permission_manifests();
};

TEST_F(PermissionManifests, KeysEntriesAndDefaultSetsCount) {
  struct Row {
    const char* key;
    std::size_t entries;
    std::optional<std::size_t> default_members;
  };
  // Rows stand in the map's byte order, since they are matched by position: '_' sorts before 'c',
  // and "core" before "core:app". nullopt means no default set at all, which differs from a set
  // with 0 members.
  const Row rows[] = {
      {"__app-acl__", 6, std::nullopt},
      {"core", 0, 9},
      {"core:app", 30, 8},
      {"core:event", 8, 4},
      {"core:image", 10, 5},
      {"core:menu", 44, 22},
      {"core:path", 16, 8},
      {"core:resources", 2, 1},
      {"core:tray", 24, 12},
      {"core:webview", 36, 4},
      {"core:window", 156, 28},
      {"deep-link", 8, 1},
      {"notification", 32, 16},
      {"opener", 7, 3},
      {"window-state", 6, 3},
  };
  // Must stop the test on a mismatch, because the loop below steps the iterator once per row
  // without testing for end().
  ASSERT_EQ(manifests.size(), std::size(rows));
  std::size_t total = 0;
  auto it = manifests.begin();
  for (const Row& row : rows) {
    const auto& [key, manifest] = *it++;
    EXPECT_EQ(key, row.key);
    EXPECT_EQ(manifest.entries.size(), row.entries) << key;
    EXPECT_EQ(manifest.default_set.has_value(), row.default_members.has_value()) << key;
    if (manifest.default_set) {
      // Compares a size with an optional: against nullopt it is unequal, so an unexpected set
      // fails here without the empty optional being read.
      EXPECT_EQ(manifest.default_set->members.size(), row.default_members) << key;
      EXPECT_EQ(manifest.default_set->set_id, "default");
      EXPECT_EQ(manifest.default_set->description, "");
    }
    EXPECT_TRUE(manifest.named_sets.empty()) << key;
    EXPECT_FALSE(manifest.scope_schema) << key;
    total += manifest.entries.size();
  }
  EXPECT_EQ(total, 385u);
}

// Every entry but the opener's allow-default-urls allows or denies exactly the one command its
// identifier names, and carries nothing else.
TEST_F(PermissionManifests, EveryOtherEntryFollowsTheCommandRule) {
  for (const auto& [key, manifest] : manifests) {
    for (const auto& [id, entry] : manifest.entries) {
      SCOPED_TRACE(::testing::Message() << key << " " << id);
      EXPECT_EQ(entry.permission_id, id);
      EXPECT_FALSE(entry.description);
      EXPECT_FALSE(entry.platforms);
      EXPECT_FALSE(entry.entry_version);
      // Skips only the command, scope and counterpart rules; the checks above still hold for this
      // entry. Having no deny twin, it makes the opener's count odd: 3 pairs + 1 = 7.
      if (key == "opener" && id == "allow-default-urls") continue;
      EXPECT_FALSE(entry.scope_allow);
      EXPECT_FALSE(entry.scope_deny);
      bool allow = id.starts_with("allow-");
      const auto& named = allow ? entry.allow_commands : entry.deny_commands;
      const auto& other = allow ? entry.deny_commands : entry.allow_commands;
      ASSERT_EQ(named.size(), 1u);
      EXPECT_TRUE(other.empty());
      // Rebuilds the identifier from the command: get_settings becomes allow-get-settings. An
      // identifier with neither prefix is taken for a deny here and fails the comparison.
      std::string expected = (allow ? "allow-" : "deny-") + named[0];
      std::replace(expected.begin(), expected.end(), '_', '-');
      EXPECT_EQ(id, expected);
      // With no '-' in the command, the replacement above can be undone; otherwise get-settings
      // and get_settings would both fit one identifier.
      EXPECT_EQ(named[0].find('-'), std::string::npos);
      // Its counterpart exists.
      std::string counterpart = (allow ? "deny-" : "allow-") + id.substr(allow ? 6 : 5);
      // substr drops the 6 characters of "allow-" or the 5 of "deny-", so allow-emit looks for
      // deny-emit.
      EXPECT_TRUE(manifest.entries.contains(counterpart)) << counterpart;
    }
  }
}

// Members of core's set point at other manifests, while those of the other sets point at entries
// of their own manifest.
TEST_F(PermissionManifests, DefaultSetMembersNameWhatExists) {
  for (const auto& [key, manifest] : manifests) {
    if (!manifest.default_set) continue;
    for (const std::string& member : manifest.default_set->members) {
      if (key == "core") {
        // Has to hold before the next line: on a member shorter than 8 characters the unsigned
        // subtraction would wrap. core:path:default gives core:path.
        ASSERT_TRUE(member.ends_with(":default")) << member;
        std::string target = member.substr(0, member.size() - 8);
        ASSERT_TRUE(manifests.contains(target)) << member;
        EXPECT_TRUE(manifests.at(target).default_set) << member;
      } else {
        EXPECT_TRUE(member.starts_with("allow-")) << key << " " << member;
        EXPECT_TRUE(manifest.entries.contains(member)) << key << " " << member;
      }
    }
  }
}

TEST_F(PermissionManifests, EntriesIterateInByteOrderAndSetsInStoredOrder) {
  EXPECT_THAT(entry_ids("core:event"),
              ElementsAre("allow-emit", "allow-emit-to", "allow-listen", "allow-unlisten",
                          "deny-emit", "deny-emit-to", "deny-listen", "deny-unlisten"));
  EXPECT_THAT(default_set("core:event"),
              ElementsAre("allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"));
  EXPECT_THAT(entry_ids("__app-acl__"),
              ElementsAre("allow-get-settings", "allow-open-server", "allow-set-server",
                          "deny-get-settings", "deny-open-server", "deny-set-server"));
  EXPECT_THAT(default_set("core"),
              ElementsAre("core:path:default", "core:event:default", "core:window:default",
                          "core:webview:default", "core:app:default", "core:image:default",
                          "core:resources:default", "core:menu:default", "core:tray:default"));
  EXPECT_THAT(default_set("core:app"),
              ElementsAre("allow-version", "allow-name", "allow-trellis-version",
                          "allow-identifier", "allow-bundle-type", "allow-register-listener",
                          "allow-remove-listener", "allow-supports-multiple-windows"));
  EXPECT_THAT(entry_ids("core:resources"), ElementsAre("allow-close", "deny-close"));
  EXPECT_THAT(default_set("core:webview"),
              ElementsAre("allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
                          "allow-internal-toggle-devtools"));
  EXPECT_EQ(default_set("core:menu").front(), "allow-new");
  EXPECT_EQ(default_set("core:path").front(), "allow-resolve-directory");
  EXPECT_EQ(default_set("core:tray").back(), "allow-set-show-menu-on-left-click");
  EXPECT_EQ(default_set("core:window").front(), "allow-get-all-windows");
  EXPECT_EQ(default_set("core:window").back(), "allow-internal-toggle-maximize");
  EXPECT_EQ(default_set("notification").front(), "allow-is-permission-granted");
  EXPECT_EQ(default_set("notification").back(), "allow-permission-state");
  EXPECT_THAT(default_set("deep-link"), ElementsAre("allow-get-current"));
  EXPECT_THAT(default_set("window-state"),
              ElementsAre("allow-filename", "allow-restore-state", "allow-save-window-state"));

  // Byte order puts a name before its extensions, and '-' before every letter.
  auto menu = entry_ids("core:menu");
  // An absent first identifier gives end(), which is before nothing, so the answer is false.
  auto before = [&](const std::vector<std::string>& ids, const char* a, const char* b) {
    return std::find(ids.begin(), ids.end(), a) < std::find(ids.begin(), ids.end(), b);
  };
  EXPECT_TRUE(before(menu, "allow-remove", "allow-remove-at"));
  // '-' is byte 0x2D and 's' is 0x73, so "window-" sorts before "windows".
  EXPECT_TRUE(before(menu, "allow-set-as-window-menu", "allow-set-as-windows-menu-for-nsapp"));
  auto window = entry_ids("core:window");
  EXPECT_EQ(window.front(), "allow-activity-name");
  // 156 entries are 78 allow and deny pairs, so indices 0 to 77 hold the allows and 78 starts the
  // denies.
  EXPECT_EQ(window[77], "allow-unminimize");
  EXPECT_EQ(window[78], "deny-activity-name");
  EXPECT_TRUE(before(window, "allow-set-size", "allow-set-size-constraints"));
  EXPECT_TRUE(before(window, "allow-is-maximizable", "allow-is-maximized"));
}

TEST_F(PermissionManifests, TheOpenerCarriesTheOnlyScope) {
  EXPECT_THAT(entry_ids("opener"),
              ElementsAre("allow-default-urls", "allow-open-path", "allow-open-url",
                          "allow-reveal-item-in-dir", "deny-open-path", "deny-open-url",
                          "deny-reveal-item-in-dir"));
  EXPECT_THAT(default_set("opener"),
              ElementsAre("allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"));
  const auto& entry = manifest("opener").entries.at("allow-default-urls");
  EXPECT_TRUE(entry.allow_commands.empty());
  EXPECT_TRUE(entry.deny_commands.empty());
  EXPECT_FALSE(entry.scope_deny);
  ASSERT_TRUE(entry.scope_allow);
  EXPECT_THAT(
      *entry.scope_allow,
      ElementsAreArray(nlohmann::json::parse(
          R"([{"url":"mailto:*"},{"url":"tel:*"},{"url":"http://*"},{"url":"https://*"}])")));
}

TEST_F(PermissionManifests, LookUpIsExact) {
  const auto& app = manifest("__app-acl__").entries;
  ASSERT_TRUE(app.contains("allow-get-settings"));
  EXPECT_THAT(app.at("allow-get-settings").allow_commands, ElementsAre("get_settings"));
  // Identifiers use '-' where commands use '_', and look-up neither converts one to the other nor
  // folds case.
  EXPECT_FALSE(app.contains("allow-get_settings"));
  EXPECT_FALSE(app.contains("Allow-get-settings"));
  EXPECT_FALSE(manifests.contains("Core"));
  // The same identifier in two manifests allows each manifest's own command.
  EXPECT_TRUE(manifest("core:menu").entries.contains("allow-new"));
  EXPECT_TRUE(manifest("core:tray").entries.contains("allow-new"));
  EXPECT_THAT(manifest("core:window").entries.at("allow-set-badge-count").allow_commands,
              ElementsAre("set_badge_count"));
}

}  // namespace
