/*
 * Checks two helpers for serving local pages: one picks a content type from a path's extension,
 * the other adds script hashes to a Content-Security-Policy text. The policy cases compare whole
 * strings, so directive order and spacing are fixed along with the sources.
 */
#include "local_page_policy.h"

#include <gtest/gtest.h>

namespace trellis::gtk {
namespace {

TEST(LocalPage, ContentTypesByExtension) {
  // Extensions match in either case, and only a dot in the last path segment counts, so
  // /dir.v2/noext has none and gets the fallback type.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/index.html", "text/html"},
      {"/start.js", "text/javascript"},
      {"/style.css", "text/css"},
      {"/logo.png", "image/png"},
      {"/LOGO.PNG", "image/png"},
      {"/data.json", "application/json"},
      {"/icon.svg", "image/svg+xml"},
      {"/noext", "application/octet-stream"},
      {"/dir.v2/noext", "application/octet-stream"},
      {"/a.unknown", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
}

TEST(LocalPage, HashesJoinTheScriptSources) {
  const std::vector<CspHash> hashes = {{CspHashKind::Script, "'sha256-AAA='"},
                                       {CspHashKind::Script, "'sha256-BBB='"}};
  const std::string policy =
      "default-src 'self'; img-src 'self' data:; style-src 'self'; script-src 'self'; "
      "connect-src 'self' ipc: http://ipc.localhost https: http://localhost:* http://127.0.0.1:*";
  EXPECT_EQ(policy_with_hashes(policy, hashes),
            "default-src 'self'; img-src 'self' data:; style-src 'self'; script-src 'self' "
            "'sha256-AAA=' 'sha256-BBB='; connect-src 'self' ipc: http://ipc.localhost https: "
            "http://localhost:* http://127.0.0.1:*");
  // With no hashes the text comes back unchanged.
  EXPECT_EQ(policy_with_hashes(policy, {}), policy);
  // The directive name is matched without regard to case but keeps its spelling, while the
  // separator is rewritten from " ;" to "; ". The 'none' may stay, since browsers ignore it once
  // other sources stand beside it.
  EXPECT_EQ(policy_with_hashes("Script-Src 'none' ;img-src *", hashes),
            "Script-Src 'none' 'sha256-AAA=' 'sha256-BBB='; img-src *");
  // Without script-src, the default sources carry over so nothing that was allowed is lost.
  EXPECT_EQ(policy_with_hashes("default-src 'self' https:; img-src *", hashes),
            "default-src 'self' https:; img-src *; script-src 'self' https: 'sha256-AAA=' "
            "'sha256-BBB='");
  // Without either, scripts are unrestricted; adding hashes would restrict them.
  EXPECT_EQ(policy_with_hashes("img-src *", hashes), "img-src *");
  // script-src-elem is another directive.
  EXPECT_EQ(policy_with_hashes("script-src-elem 'self'; script-src 'none'", hashes),
            "script-src-elem 'self'; script-src 'none' 'sha256-AAA=' 'sha256-BBB='");
}

}  // namespace
}  // namespace trellis::gtk
