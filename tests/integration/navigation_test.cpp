// The navigation policy seen from outside: what a server page's links, frames and window.open
// calls lead to — the window, the desktop's handler (the xdg-open stand-in), or nothing — when a
// person clicks and when the page acts alone.

#include <gmock/gmock.h>

#include <algorithm>
#include <ostream>
#include <thread>

#include "integration_test.h"
#include "server_page.h"

namespace integration {
namespace {

using Calls = std::vector<std::vector<std::string>>;

class Navigation : public IntegrationTest {
 protected:
  void SetUp() override {
    IntegrationTest::SetUp();
    take_clicks_from_the_harness();
  }

  // Starts the program on a server page that runs the script once it has loaded.
  Program& open_page_running(const std::string& script) {
    server.answer("/", page(server_page(script)));
    auto& program = start();
    EXPECT_TRUE(wait_for_server_page());
    return program;
  }

  Calls opened() const { return sandbox.calls("xdg-open"); }

  // A person clicks the window once its page is ready for it.
  void click_when_clickable(Program& program) {
    ASSERT_TRUE(server.wait_for("/clickable", kActionLimit));
    ASSERT_TRUE(click_in_window(program));
  }

  // The address goes to the desktop's handler, once, and the window stays on its page.
  void expect_handed_to_the_desktop(const std::string& address) {
    ASSERT_TRUE(eventually([&] { return !opened().empty(); }, kActionLimit))
        << "the server saw " << testing::PrintToString(server.targets());
    EXPECT_TRUE(throughout([&] { return server.count("/left") == 0; }, 2s))
        << "the server saw " << testing::PrintToString(server.targets());
    EXPECT_EQ(opened(), (Calls{{address}}));
  }
};

TEST_F(Navigation, ALinkToAnotherSiteGoesToTheBrowser) {
  open_page_running("follow('https://elsewhere.example/page?a=1');");
  expect_handed_to_the_desktop("https://elsewhere.example/page?a=1");
}

TEST_F(Navigation, AClickedMailLinkGoesToTheMailHandler) {
  auto& program =
      open_page_running(link_covering_the_window("mailto:someone@example.com?subject=Hi"));
  click_when_clickable(program);
  expect_handed_to_the_desktop("mailto:someone@example.com?subject=Hi");
}

// A frame loads without the person: its outside address is refused and reaches nobody. The link
// clicked after it shows that the frame has been judged by then.
TEST_F(Navigation, AFrameOfAnotherSiteOpensNothing) {
  open_page_running(
      "const frame = document.createElement('iframe');\n"
      "frame.src = 'https://elsewhere.example/framed';\n"
      "document.body.appendChild(frame);\n"
      "setTimeout(() => follow('https://elsewhere.example/done'), 1000);");
  expect_handed_to_the_desktop("https://elsewhere.example/done");
}

TEST_F(Navigation, AClickedWindowOpenOfAnotherSiteGoesToTheBrowserAndOpensNoWindow) {
  auto& program = open_page_running(on_a_click("window.open('https://elsewhere.example/popup');"));
  click_when_clickable(program);
  expect_handed_to_the_desktop("https://elsewhere.example/popup");
  EXPECT_EQ(x.mapped_count(program.pid()), 1);
}

TEST_F(Navigation, AClickedWindowOpenOfAServerPageLoadsItInTheOneWindow) {
  auto& program = open_page_running(on_a_click("window.open('/opened?x=1');"));
  click_when_clickable(program);
  ASSERT_TRUE(server.wait_for("/opened?x=1", kActionLimit));
  EXPECT_TRUE(throughout([&] { return x.mapped_count(program.pid()) == 1; }, 2s));
  EXPECT_EQ(server.count("/left"), 1u);  // "main" itself left "/"
  EXPECT_TRUE(opened().empty());
}

// Each refused address is tried in turn; the last step's link to another site shows that the
// steps before it have run and opened nothing.
TEST_F(Navigation, DataFileAndScriptAddressesOpenNothing) {
  open_page_running(
      "const steps = [\n"
      "  () => {\n"
      "    const frame = document.createElement('iframe');\n"
      "    frame.src = 'data:text/html,' + encodeURIComponent(\n"
      "        '<img src=\"' + location.origin + '/data-ran\">');\n"
      "    document.body.appendChild(frame);\n"
      "  },\n"
      "  () => follow('file:///etc/hostname'),\n"
      "  () => follow('vbscript:msgbox(1)'),\n"
      "  () => window.open(\"javascript:fetch('\" + location.origin + \"/js-ran')\"),\n"
      "  () => window.open('data:text/html,<img src=\"' + location.origin + "
      "'/data-window-ran\">'),\n"
      "  () => follow('https://elsewhere.example/done'),\n"
      "];\n"
      "steps.forEach((step, i) => setTimeout(step, 400 * i));");
  expect_handed_to_the_desktop("https://elsewhere.example/done");
  for (const char* path : {"/data-ran", "/js-ran", "/data-window-ran"}) {
    EXPECT_EQ(server.count(path), 0u) << path;
  }
}

// Frames of outside sites and a script that sends the window to the program's own scheme without
// end: none of it is started by the person, so none of it reaches the desktop's handlers.
constexpr char kFlood[] =
    "for (let i = 0; i < 500; ++i) {\n"
    "  const frame = document.createElement('iframe');\n"
    "  frame.src = 'https://elsewhere.example/frame/' + i;\n"
    "  document.body.appendChild(frame);\n"
    "}\n"
    "setInterval(() => { location = 'quenlodar://x'; }, 20);\n";

TEST_F(Navigation, AClickedMailLinkOpensAtOnceDuringAFlood) {
  auto& program = open_page_running(std::string(kFlood) +
                                    link_covering_the_window("mailto:someone@example.com"));
  click_when_clickable(program);
  expect_handed_to_the_desktop("mailto:someone@example.com");
}

// Links to another site clicked by a script without end, beside the flood: three launches at once,
// then one a second; each launch dropped is noted, in at most one line a second. The page tells
// the server when it begins, and no launch can come before that.
TEST_F(Navigation, ScriptedClicksReachTheDesktopThreeAtOnceThenOneASecond) {
  auto& program =
      open_page_running(std::string(kFlood) +
                        "fetch('/clicking', {cache: 'no-store'}).then(() =>\n"
                        "    setInterval(() => follow('https://elsewhere.example/y'), 20));");
  ASSERT_TRUE(server.wait_for("/clicking", kActionLimit));
  const auto began = server.first("/clicking")->at;
  ASSERT_TRUE(eventually([&] { return opened().size() >= 3; }, kActionLimit));
  std::this_thread::sleep_for(4s);
  const auto calls = opened();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - began);
  EXPECT_LE(calls.size(), 3u + seconds.count()) << "in " << seconds.count() << " s";
  EXPECT_EQ(std::count(calls.begin(), calls.end(),
                       std::vector<std::string>{"https://elsewhere.example/y"}),
            static_cast<std::ptrdiff_t>(calls.size()));
  const std::string errors = program.error_output();
  std::size_t notes = 0;
  for (auto at = errors.find("Dropped a launch"); at != std::string::npos;
       at = errors.find("Dropped a launch", at + 1)) {
    ++notes;
  }
  EXPECT_GE(notes, 1u);
  EXPECT_LE(notes, static_cast<std::size_t>(seconds.count()) + 1) << errors;
}

// What a page or one of its frames does on its own, without a person's click. None of it may
// take the window off the server's page, show the program's start page, or start another
// program. Each case then clicks, by script, a link to another site, which still goes to the
// browser: it shows that the page stayed and that its attempt has been judged by then.
struct AloneCase {
  const char* name;
  const char* page_script;   // run by the server's page
  const char* frame_script;  // when set, run by a frame of another origin on the page
};

void PrintTo(const AloneCase& alone, std::ostream* out) {
  *out << alone.name;
}

class PageAlone : public Navigation, public ::testing::WithParamInterface<AloneCase> {};

TEST_P(PageAlone, LeavesTheWindowOnThePageAndStartsNoOtherProgram) {
  const AloneCase& alone = GetParam();
  std::string script = alone.page_script;
  if (alone.frame_script != nullptr) {
    server.answer("/frame",
                  page(std::string("<!doctype html><script>") + alone.frame_script + "</script>"));
    script +=
        "const frame = document.createElement('iframe');\n"
        "frame.src = 'http://localhost:" +
        std::to_string(server.port()) +
        "/frame';\n"
        "document.body.appendChild(frame);\n";
  }
  open_page_running(script + "\nsetTimeout(() => follow('https://elsewhere.example/done'), 2000);");
  expect_handed_to_the_desktop("https://elsewhere.example/done");
  EXPECT_EQ(server.count("/health"), 1u) << "the start page ran again";
  EXPECT_EQ(server.count("/frame-shows-a-page"), 0u);
}

// A frame that shows the start page is of another origin than the page: reading its address fails
// then. A frame refused by the engine has no window at all; one refused by the program stays on
// its first, empty page of the page's own origin.
constexpr char kFrameOfTheStartPage[] =
    "const frame = document.createElement('iframe');\n"
    "frame.src = 'trellis://localhost/index.html?choose=1';\n"
    "document.body.appendChild(frame);\n"
    "setTimeout(() => {\n"
    "  try { frame.contentWindow?.location.href; } catch {\n"
    "    fetch('/frame-shows-a-page', {cache: 'no-store'}); }\n"
    "}, 1500);";

INSTANTIATE_TEST_SUITE_P(
    Navigation, PageAlone,
    ::testing::Values(AloneCase{"ScriptSendsTheWindowToTheStartPage",
                                "location.href = 'trellis://localhost/?choose=1';", nullptr},
                      AloneCase{"ScriptSendsTheWindowToTheStartPageOverHttp",
                                "location.href = 'http://trellis.localhost/?choose=1';", nullptr},
                      AloneCase{"HistoryGoesBackToTheStartPage", "history.back();", nullptr},
                      AloneCase{"AFrameShowsTheStartPage", kFrameOfTheStartPage, nullptr},
                      AloneCase{"FrameOpensTheStartPage", "",
                                "window.open('trellis://localhost/index.html?choose=1');"},
                      AloneCase{"FrameOpensABlankWindow", "", "window.open('about:blank');"},
                      AloneCase{"FrameOpensItsOwnBlob", "",
                                "window.open(URL.createObjectURL(new Blob(['<p>framed</p>'], "
                                "{type: 'text/html'})));"},
                      AloneCase{"ScriptOpensAServerPage", "window.open('/opened');", nullptr},
                      AloneCase{"ScriptClicksAMailLink", "follow('mailto:someone@example.com');",
                                nullptr},
                      AloneCase{"ScriptSubmitsAFormToAnotherProgram",
                                "const form = document.createElement('form');\n"
                                "form.action = 'mailto:someone@example.com';\n"
                                "document.body.appendChild(form);\n"
                                "form.submit();",
                                nullptr}),
    [](const ::testing::TestParamInfo<AloneCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace integration
