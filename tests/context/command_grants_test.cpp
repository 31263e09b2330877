/*
 * Tests which commands a page may call, first in the resolved grant table and then through the
 * answers of the authority in a complete context. expected_table lists the granted keys by hand,
 * and both the table comparison and the test of remote pages measure against it. GrantCheck
 * supplies the context and a short way to ask about a key, a page and a window. The last tests
 * cover how remote origin patterns are compiled, shared and refused.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "context/app_context.h"
#include "context/command_grants.h"
#include "context/permission_manifests.h"
#include "whatwg/url.h"
#include "whatwg/url_pattern.h"

namespace {

using namespace quenlodar::context;

// The granted commands by key prefix, in stored order; `remote` marks the ones remote pages get
// too.
struct Group {
  // Joined directly to each command, so it brings its own "|"; it is empty for the program's own
  // commands.
  const char* prefix;
  std::vector<const char*> commands;
  bool remote = false;
};

// The rows must stand in the order of the table's keys, since the two are compared as sequences.
// That is why the window commands are split in three: set_badge_count falls between
// scene_identifier and theme and alone among them is remote. set_server comes last because it
// sorts after "plugin:".
std::vector<std::pair<std::string, bool>> expected_table() {
  const std::vector<Group> groups = {
      {"", {"get_settings", "open_server"}},
      {"plugin:app|",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
        "supports_multiple_windows", "trellis_version", "version"}},
      {"plugin:event|", {"emit", "emit_to", "listen", "unlisten"}},
      {"plugin:image|", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"plugin:menu|",
       {"append",
        "create_default",
        "get",
        "insert",
        "is_checked",
        "is_enabled",
        "items",
        "new",
        "popup",
        "prepend",
        "remove",
        "remove_at",
        "set_accelerator",
        "set_as_app_menu",
        "set_as_help_menu_for_nsapp",
        "set_as_window_menu",
        "set_as_windows_menu_for_nsapp",
        "set_checked",
        "set_enabled",
        "set_icon",
        "set_text",
        "text"}},
      {"plugin:notification|",
       {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
        "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
        "register_action_types", "register_listener", "remove_active", "request_permission",
        "show"},
       true},
      {"plugin:path|",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory"}},
      {"plugin:resources|", {"close"}},
      {"plugin:tray|",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
        "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
        "set_title", "set_tooltip", "set_visible"}},
      {"plugin:webview|",
       {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"plugin:window|",
       {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
        "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
        "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
        "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
        "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
        "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
        "scale_factor",       "scene_identifier"}},
      {"plugin:window|", {"set_badge_count"}, true},
      {"plugin:window|", {"theme", "title"}},
      {"", {"set_server"}},
  };
  std::vector<std::pair<std::string, bool>> keys;
  for (const Group& group : groups) {
    for (const char* command : group.commands) {
      keys.emplace_back(std::string(group.prefix) + command, group.remote);
    }
  }
  return keys;
}

// Resolves the grants straight from the manifests and capabilities, without building a context.
trellis::CommandGrantTable app_grants() {
  return resolve_command_grants(make_permission_manifests(), app_capabilities()).allowed;
}

TEST(CommandGrants, EqualTheTableOfGrantedCommands) {
  trellis::CommandGrantTable table = app_grants();
  auto expected = expected_table();
  ASSERT_EQ(expected.size(), 112u);
  std::vector<std::pair<std::string, bool>> actual;
  std::size_t grants = 0, single = 0, triple = 0;
  for (const auto& [key, list] : table) {
    // A key for remote pages holds three grants, one local and two remote, so the length of the
    // list stands for the remote flag.
    actual.emplace_back(key, list.size() == 3);
    grants += list.size();
    single += list.size() == 1;
    triple += list.size() == 3;
  }
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(table.begin()->first, "get_settings");
  EXPECT_EQ(table.rbegin()->first, "set_server");
  // 95 keys with one grant and 17 with three make 95 + 51 = 146 grants for 112 keys. A list of two
  // would pass as local in the comparison above but upset these sums.
  EXPECT_EQ(grants, 146u);
  EXPECT_EQ(single, 95u);
  EXPECT_EQ(triple, 17u);
}

TEST(CommandGrants, EachGrantIsForWindowMainInItsContext) {
  for (const auto& [key, list] : app_grants()) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(list.size() == 1 || list.size() == 3);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const trellis::CommandGrant& grant = list[i];
      ASSERT_EQ(grant.window_patterns.size(), 1u);
      EXPECT_EQ(grant.window_patterns[0].text(), "main");
      EXPECT_TRUE(grant.webview_patterns.empty());
      EXPECT_FALSE(grant.scope_key);
      // The position in the list is fixed: the local grant first, then the production address,
      // then the domain pattern.
      if (i == 0) {
        EXPECT_EQ(grant.context, trellis::CommandGrant::Context::Local);
        EXPECT_FALSE(grant.remote);
      } else {
        EXPECT_EQ(grant.context, trellis::CommandGrant::Context::Remote);
        ASSERT_TRUE(grant.remote);
        EXPECT_EQ(grant.remote->pattern_text, i == 1 ? PRODUCTION_URL : REMOTE_DOMAIN_PATTERN);
      }
    }
  }
  EXPECT_EQ(PRODUCTION_URL.size(), 24u);
  EXPECT_EQ(REMOTE_DOMAIN_PATTERN.size(), 22u);
}

TEST(CommandKey, NamesTheNamespaceOrNothing) {
  // The program's own namespace adds no prefix, "core:" is dropped from a core one, and other
  // names are used as they are.
  EXPECT_EQ(command_key("__app-acl__", "get_settings"), "get_settings");
  EXPECT_EQ(command_key("core:window", "set_badge_count"), "plugin:window|set_badge_count");
  EXPECT_EQ(command_key("notification", "notify"), "plugin:notification|notify");
  EXPECT_EQ(command_key("deep-link", "get_current"), "plugin:deep-link|get_current");
}

// GoogleTest makes a new fixture object for each test, so no test sees a context that another one
// used.
class GrantCheck : public ::testing::Test {
 protected:
  // Asks the authority about one call. The window name fills both leading fields of the caller, so
  // these tests do not cover callers in which the two differ.
  bool allows(const char* key, const char* page, const char* window = "main") {
    auto url = whatwg::parse(page);
    EXPECT_TRUE(url) << page;
    // The caller points at the local url, which lives until the answer is back.
    return authority().allows(key, trellis::Caller{window, window, &*url});
  }
  const trellis::Authority& authority() { return context.authority; }

  trellis::AppContext context = build_app_context(embedded_asset_table());
  static constexpr const char* kStartPage = "trellis://localhost/index.html";
};

TEST_F(GrantCheck, TheStartPageMayCallItsCommandsAndNoOthers) {
  struct Row {
    const char* key;
    bool allowed;
  };
  // Grants go by command and not by plugin: window and webview have granted commands, yet close
  // and print are refused. The upper-case row shows that keys are compared with regard to case.
  const Row rows[] = {
      {"get_settings", true},
      {"set_server", true},
      {"open_server", true},
      {"plugin:notification|notify", true},
      {"plugin:window|set_badge_count", true},
      {"plugin:app|trellis_version", true},
      {"plugin:opener|open_url", false},
      {"plugin:opener|open_path", false},
      {"plugin:deep-link|get_current", false},
      {"plugin:deep-link|register", false},
      {"plugin:window-state|save_window_state", false},
      {"plugin:window-state|restore_state", false},
      {"plugin:window|close", false},
      {"plugin:webview|print", false},
      {"plugin:window|set_badge_label", false},
      {"unknown_command", false},
      {"GET_SETTINGS", false},
  };
  for (const Row& row : rows) EXPECT_EQ(allows(row.key, kStartPage), row.allowed) << row.key;
}

TEST_F(GrantCheck, NoOtherWindowMayCallAnything) {
  for (const auto& [key, grants] : authority().allowed_commands) {
    // Shows first that the key is granted on this page, so the refusals below can only come from
    // the window name.
    EXPECT_TRUE(allows(key.c_str(), kStartPage, "main"));
    // "Main" would pass if case were ignored, and "main2" if the pattern matched only the
    // beginning of a name.
    for (const char* window : {"other", "Main", "main2", ""}) {
      EXPECT_FALSE(allows(key.c_str(), kStartPage, window)) << key << " from " << window;
    }
  }
}

TEST_F(GrantCheck, TheHttpFormsOfTheLocalOriginGetNoLocalGrant) {
  // These hosts resemble the local origin but have another scheme than the start page. They match
  // no remote pattern either, so even the notification command is refused.
  for (const char* page : {"http://trellis.localhost/index.html",
                           "https://trellis.localhost/index.html", "http://localhost/index.html"}) {
    EXPECT_FALSE(allows("get_settings", page)) << page;
    EXPECT_FALSE(allows("plugin:notification|notify", page)) << page;
  }
}

TEST_F(GrantCheck, RemotePagesMayNeverCallTheProgramsCommands) {
  for (const char* page : {"https://app.quenlodar.io/", "https://staging.quenlodar.io/x?y#z",
                           "https://example.com/"}) {
    // The first three keys have a local grant only; the last is granted to no page at all.
    for (const char* key :
         {"get_settings", "set_server", "open_server", "plugin:opener|open_url"}) {
      EXPECT_FALSE(allows(key, page)) << key << " from " << page;
    }
  }
}

// Remote pages of the service get exactly the 17 remote keys: the notification commands and the
// badge count. Every other page gets nothing, and no window but "main" gets anything.
TEST_F(GrantCheck, PagesOfTheServiceMayNotifyAndSetTheBadge) {
  struct Row {
    const char* page;
    bool of_the_service;
  };
  // Port 443 passes because the URL parser drops the default port of https, while 8443 stays and
  // differs. "deep.sub" passes since the wildcard spans several labels, but the bare domain fails
  // because it has nothing in front of the dot. Names that only contain or end in similar text
  // fail, as do other schemes.
  const Row rows[] = {
      {"https://app.quenlodar.io/", true},
      {"https://app.quenlodar.io", true},
      {"https://app.quenlodar.io:443/", true},
      {"https://app.quenlodar.io/a/b?q=1#f", true},
      {"https://staging.quenlodar.io/", true},
      {"https://custom.quenlodar.io/login", true},
      {"https://deep.sub.quenlodar.io/", true},
      {"https://quenlodar.io/", false},
      {"https://app.quenlodar.io:8443/", false},
      {"https://staging.quenlodar.io:8443/", false},
      {"http://app.quenlodar.io/", false},
      {"http://staging.quenlodar.io/", false},
      {"http://127.0.0.1:8080/", false},
      {"https://example.com/", false},
      {"https://app.quenlodar.io.evil.example/", false},
      {"https://evilquenlodar.io/", false},
      {"wss://app.quenlodar.io/", false},
  };
  std::set<std::string> remote_keys;
  for (const auto& [key, remote] : expected_table()) {
    if (remote) remote_keys.insert(key);
  }
  // The 16 notification commands and set_badge_count.
  ASSERT_EQ(remote_keys.size(), 17u);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.page);
    EXPECT_EQ(allows("plugin:notification|notify", row.page), row.of_the_service);
    EXPECT_EQ(allows("plugin:window|set_badge_count", row.page), row.of_the_service);
    for (const auto& [key, grants] : authority().allowed_commands) {
      // Checks both directions at once: a remote key must be allowed on a page of the service, and
      // a key with only a local grant must be refused there.
      EXPECT_EQ(allows(key.c_str(), row.page), row.of_the_service && remote_keys.count(key) == 1)
          << key;
      // The right page does not make up for the wrong window.
      EXPECT_FALSE(allows(key.c_str(), row.page, "other")) << key;
    }
    // open_url and set_badge_label are not in the table of allowed commands, so the loop above
    // does not reach them.
    for (const char* key : {"get_settings", "set_server", "open_server", "plugin:app|version",
                            "plugin:opener|open_url", "plugin:window|set_badge_label"}) {
      EXPECT_FALSE(allows(key, row.page)) << key;
    }
  }
}

TEST(RemoteOriginPattern, KeepsItsTextAndMatchesAnyPathQueryAndFragment) {
  const trellis::RemoteOriginPattern production = make_remote_origin_pattern(PRODUCTION_URL);
  EXPECT_EQ(production.pattern_text, PRODUCTION_URL);
  ASSERT_TRUE(production.compiled);
  EXPECT_EQ(production.compiled->protocol(), "https");
  EXPECT_EQ(production.compiled->hostname(), "app.quenlodar.io");
  // An empty port stands for the default port of the scheme, so a page on 8443 does not match.
  EXPECT_EQ(production.compiled->port(), "");
  // Parts that the text leaves out match anything.
  EXPECT_EQ(production.compiled->username(), "*");
  EXPECT_EQ(production.compiled->pathname(), "*");
  EXPECT_EQ(production.compiled->search(), "*");
  EXPECT_EQ(production.compiled->hash(), "*");
  // A root path, an empty search and an empty hash in the text widen to anything as well.
  const trellis::RemoteOriginPattern explicit_root =
      make_remote_origin_pattern("https://app.quenlodar.io/?#");
  EXPECT_EQ(explicit_root.compiled->pathname(), "*");
  EXPECT_EQ(explicit_root.compiled->search(), "*");
  EXPECT_EQ(explicit_root.compiled->hash(), "*");
  // A path other than "/" is kept.
  EXPECT_EQ(make_remote_origin_pattern("https://app.quenlodar.io/app/*").compiled->pathname(),
            "/app/*");
}

TEST(RemoteOriginPattern, OneCompiledPatternServesEveryGrantOfItsText) {
  const trellis::CommandGrantTable table = app_grants();
  const auto& notify = table.at("plugin:notification|notify");
  const auto& badge = table.at("plugin:window|set_badge_count");
  // Indexes 1 and 2 are used below, so the lists must be known to hold three grants.
  ASSERT_EQ(notify.size(), 3u);
  ASSERT_EQ(badge.size(), 3u);
  // The same text shares one compiled pattern across two commands, while the two remote texts keep
  // separate ones.
  EXPECT_EQ(notify[1].remote->compiled, badge[1].remote->compiled);
  EXPECT_EQ(notify[2].remote->compiled, badge[2].remote->compiled);
  EXPECT_NE(notify[1].remote->compiled, notify[2].remote->compiled);
}

TEST(RemoteOriginPatternDeathTest, APatternThatDoesNotCompileIsFatal) {
  EXPECT_DEATH(make_remote_origin_pattern("https://{app.quenlodar.io"),
               "invalid remote origin pattern \"https://.app.quenlodar.io\": hostname: .+");
  // The pattern receives one backslash followed by m, which is not a known escape.
  EXPECT_DEATH(make_remote_origin_pattern("https://app.quenlodar.io/(\\m)"),
               "invalid remote origin pattern .*invalid escape");
  // A bare path has no scheme, and there is no base address to take one from.
  EXPECT_DEATH(make_remote_origin_pattern("/index.html"),
               "invalid remote origin pattern \"/index.html\": it names no protocol");
}

}  // namespace
