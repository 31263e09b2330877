/*
 * Checks what happens to a navigation and to a request for a new window, as tables of address,
 * starter and expected verdict. A Starter says who asked; navigation() joins it with an address
 * into a request, classify_url sorts the address against the server, and judge_navigation or
 * judge_new_window decides from both. Each case builds its own request, so the order of rows does
 * not matter.
 */
#include "lib/navigation_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "url_test_helpers.h"

namespace quenlodar {
namespace {

using testing::url;
using trellis::NavigationCause;

constexpr char kServer[] = "https://app.x.y/";
constexpr char kServerPage[] = "https://app.x.y/inbox";
constexpr char kStartPage[] = "trellis://localhost/index.html";

// Who started a navigation, as the web view tells it.
struct Starter {
  // Used in failure messages only; it has no part in the verdict.
  const char* name;
  // The defaults describe a load without a gesture from a page of the server, so each starter
  // below names just what sets it apart.
  NavigationCause cause = NavigationCause::Other;
  bool user_gesture = false;
  bool redirect = false;
  bool by_program = false;
  const char* shown = kServerPage;  // null: nothing shown yet
};

// The server's page is still the one shown here, so by_program alone has to open a local page.
const Starter kProgram{.name = "the program", .by_program = true};
const Starter kPageAlone{.name = "a script or a frame's load"};
// Has the same cause as a person's click; only user_gesture tells the two apart.
const Starter kScriptedLink{.name = "a scripted link click", .cause = NavigationCause::LinkClicked};
const Starter kScriptedForm{.name = "a scripted form", .cause = NavigationCause::FormSubmitted};
const Starter kClickedLink{.name = "a person's click on a link",
                           .cause = NavigationCause::LinkClicked,
                           .user_gesture = true};
const Starter kPersonsScript{.name = "a script on a person's click", .user_gesture = true};
const Starter kRedirect{.name = "a server's redirect", .redirect = true};
const Starter kBackForward{.name = "history", .cause = NavigationCause::BackForward};
const Starter kStartPageAlone{.name = "the start page's script", .shown = kStartPage};
const Starter kStartPageReload{
    .name = "a reload of the start page", .cause = NavigationCause::Reload, .shown = kStartPage};
const Starter kBeforeAnyPage{.name = "a load before any page", .shown = nullptr};
// While the server redirects, the start page is still the one shown. Judged by shown alone this
// would pass as the start page's own load; the redirect flag is what rules it out.
const Starter kRedirectOffTheStartPage{.name = "a redirect of the server the start page opened",
                                       .redirect = true,
                                       .shown = kStartPage};

// A null shown becomes nullopt, the state before any page; address itself must not be null.
trellis::Navigation navigation(const char* address, const Starter& starter) {
  return {.url = url(address),
          .cause = starter.cause,
          .user_gesture = starter.user_gesture,
          .redirect = starter.redirect,
          .by_program = starter.by_program,
          .shown = starter.shown != nullptr ? std::optional(url(starter.shown)) : std::nullopt};
}

struct NavigationCase {
  const char* address;
  // Held by reference, so a starter must outlive its case; the constants above do.
  const Starter& starter;
  NavigationVerdict expected;
};

constexpr NavigationVerdict kLoad{.load = true};
constexpr NavigationVerdict kHandOut{.hand_out = true};
// Both flags are false: the navigation is dropped, neither loaded nor handed out.
constexpr NavigationVerdict kNothing{};

// Uses EXPECT, so a failing row does not hide the ones after it.
void expect_navigation_verdicts(std::initializer_list<NavigationCase> cases) {
  const auto server = url(kServer);
  for (const auto& c : cases) {
    const auto request = navigation(c.address, c.starter);
    const auto verdict = judge_navigation(request, classify_url(request.url, server));
    EXPECT_EQ(verdict, c.expected) << c.address << " from " << c.starter.name << ": load "
                                   << verdict.load << ", hand out " << verdict.hand_out;
  }
}

TEST(JudgeNavigation, OnlyTheProgramOrTheStartPageItselfOpensALocalPage) {
  expect_navigation_verdicts({
      {"trellis://localhost/index.html?choose=1", kProgram, kLoad},
      {"trellis://localhost/", kProgram, kLoad},
      {"trellis://localhost/index.html?choose=1", kPageAlone, kNothing},
      {"trellis://localhost/", kClickedLink, kNothing},
      {"trellis://localhost/index.html", kBackForward, kNothing},
      {"trellis://localhost:8080/index.html", kPersonsScript, kNothing},
      {"http://trellis.localhost/?choose=1", kPageAlone, kNothing},
      {"https://trellis.localhost:3000/index.html", kScriptedLink, kNothing},
      {"trellis://localhost/index.html", kBeforeAnyPage, kNothing},
      {"trellis://localhost/index.html?choose=1", kStartPageAlone, kLoad},
      {"trellis://localhost/index.html", kStartPageReload, kLoad},
      {"trellis://localhost/index.html?choose=1", kRedirectOffTheStartPage, kNothing},
  });
}

TEST(JudgeNavigation, PagesOfTheServiceLoadWhoeverAsks) {
  // api.x.y belongs to the service although the server is app.x.y, and the Google account page
  // loads in the window even for a scripted form.
  expect_navigation_verdicts({
      {"https://app.x.y/next", kPageAlone, kLoad},
      {"https://app.x.y/next", kProgram, kLoad},
      {"https://api.x.y/v1", kRedirect, kLoad},
      {"https://accounts.google.com/o/oauth2", kScriptedForm, kLoad},
      {"about:blank", kPageAlone, kLoad},
  });
}

TEST(JudgeNavigation, TheSignInRouteStartsTheHandOffWhoeverAsks) {
  for (const Starter* starter : {&kPageAlone, &kScriptedLink, &kClickedLink, &kRedirect}) {
    // The path makes the difference: a redirect to api.x.y/v1 loads in the test above, while the
    // same starter is handed out here.
    expect_navigation_verdicts({{"https://api.x.y/accounts/google/login", *starter, kHandOut}});
  }
}

TEST(JudgeNavigation, AnotherSiteGoesOutUnlessAFrameOrScriptLoadedIt) {
  // A link or form cause, a redirect or a gesture is each enough to hand the address out;
  // kPageAlone has none of them. The last row differs from the server only in its scheme, yet http
  // does not load as the service's page.
  expect_navigation_verdicts({
      {"https://elsewhere.example/", kClickedLink, kHandOut},
      {"https://elsewhere.example/", kScriptedLink, kHandOut},
      {"https://elsewhere.example/", kScriptedForm, kHandOut},
      {"https://elsewhere.example/", kRedirect, kHandOut},
      {"https://elsewhere.example/", kPersonsScript, kHandOut},
      {"https://elsewhere.example/", kPageAlone, kNothing},
      {"http://app.x.y/", kPageAlone, kNothing},
  });
}

TEST(JudgeNavigation, AnotherProgramStartsOnlyOnAPersonsGesture) {
  // Stricter than for another site: a link cause, a form or a redirect does not replace the
  // gesture. The same mailto address goes out from kClickedLink and is dropped from kScriptedLink.
  expect_navigation_verdicts({
      {"mailto:someone@example.com", kClickedLink, kHandOut},
      {"tel:+15550100", kPersonsScript, kHandOut},
      {"mailto:someone@example.com", kScriptedLink, kNothing},
      {"mailto:someone@example.com", kScriptedForm, kNothing},
      {"ssh://host.example/", kRedirect, kNothing},
      {"quenlodar://x", kPageAlone, kNothing},
      {"trellis://elsewhere/", kScriptedLink, kNothing},
  });
}

TEST(JudgeNavigation, RefusedSchemesNeitherLoadNorGoOut) {
  // Neither a person's click nor by_program overrides the scheme.
  expect_navigation_verdicts({
      {"data:text/html,x", kClickedLink, kNothing},
      {"javascript:alert(1)", kClickedLink, kNothing},
      {"file:///etc/hostname", kProgram, kNothing},
  });
}

TEST(JudgeNewWindow, NeedsAPersonsGestureAndNeverShowsAFramesOwnContent) {
  const auto server = url(kServer);
  struct Case {
    const char* address;
    // The verdict expected from starters with a gesture; without one the second inner loop expects
    // Refuse for every address.
    NewWindowVerdict with_gesture;
  };
  for (const Case& c : {
           // Some answers differ from those for a navigation: about:blank loads in place but is
           // refused as a new window, and the blob address is refused although it carries the
           // server's own origin.
           Case{"https://app.x.y/opened?x=1", NewWindowVerdict::LoadInWindow},
           Case{"https://accounts.google.com/", NewWindowVerdict::LoadInWindow},
           Case{"https://elsewhere.example/", NewWindowVerdict::HandOut},
           Case{"mailto:someone@example.com", NewWindowVerdict::HandOut},
           Case{"https://api.x.y/accounts/google/login", NewWindowVerdict::HandOut},
           Case{"about:blank", NewWindowVerdict::Refuse},
           Case{"blob:https://app.x.y/0b6f5c8e-8d1e-4d6e-9d61-3c1e8f3b2a10",
                NewWindowVerdict::Refuse},
           Case{"data:text/html,x", NewWindowVerdict::Refuse},
           Case{"trellis://localhost/index.html?choose=1", NewWindowVerdict::Refuse},
           Case{"http://trellis.localhost/", NewWindowVerdict::Refuse},
       }) {
    for (const Starter* starter : {&kClickedLink, &kPersonsScript}) {
      const auto request = navigation(c.address, *starter);
      EXPECT_EQ(judge_new_window(request, classify_url(request.url, server)), c.with_gesture)
          << c.address << " from " << starter->name;
    }
    // The start page has no exception here: judge_navigation lets it load its own ?choose=1
    // address, but as a new window that is refused.
    for (const Starter* starter : {&kPageAlone, &kScriptedLink, &kStartPageAlone}) {
      const auto request = navigation(c.address, *starter);
      EXPECT_EQ(judge_new_window(request, classify_url(request.url, server)),
                NewWindowVerdict::Refuse)
          << c.address << " from " << starter->name;
    }
  }
}

}  // namespace
}  // namespace quenlodar
