// The navigation policy seen from outside: what a server page's links, frames and window.open
// calls lead to — the window, the desktop's handler (the xdg-open stand-in), or nothing.

#include <gmock/gmock.h>

#include "integration_test.h"
#include "server_page.h"

namespace integration {
namespace {

using Calls = std::vector<std::vector<std::string>>;

class Navigation : public IntegrationTest {
 protected:
  // Starts the program on a server page that runs the script once it has loaded.
  Program& open_page_running(const std::string& script) {
    server.answer("/", page(server_page(script)));
    auto& program = start();
    EXPECT_TRUE(wait_for_server_page());
    return program;
  }

  Calls opened() const { return sandbox.calls("xdg-open"); }

  // The address goes to the desktop's handler, once, and the window stays on its page.
  void expect_handed_to_the_desktop(const std::string& address) {
    ASSERT_TRUE(eventually([&] { return !opened().empty(); }, kActionLimit));
    EXPECT_TRUE(throughout([&] { return server.count("/left") == 0; }, 2s));
    EXPECT_EQ(opened(), (Calls{{address}}));
  }
};

TEST_F(Navigation, ALinkToAnotherSiteGoesToTheBrowser) {
  open_page_running("follow('https://elsewhere.example/page?a=1');");
  expect_handed_to_the_desktop("https://elsewhere.example/page?a=1");
}

TEST_F(Navigation, AMailLinkGoesToTheMailHandler) {
  open_page_running("follow('mailto:someone@example.com?subject=Hi');");
  expect_handed_to_the_desktop("mailto:someone@example.com?subject=Hi");
}

TEST_F(Navigation, AFrameOfAnotherSiteGoesToTheBrowser) {
  open_page_running(
      "const frame = document.createElement('iframe');\n"
      "frame.src = 'https://elsewhere.example/framed';\n"
      "document.body.appendChild(frame);");
  expect_handed_to_the_desktop("https://elsewhere.example/framed");
}

TEST_F(Navigation, WindowOpenOfAnotherSiteGoesToTheBrowserAndOpensNoWindow) {
  auto& program = open_page_running("window.open('https://elsewhere.example/popup');");
  expect_handed_to_the_desktop("https://elsewhere.example/popup");
  EXPECT_EQ(x.mapped_count(program.pid()), 1);
}

TEST_F(Navigation, WindowOpenOfAServerPageLoadsItInTheOneWindow) {
  auto& program = open_page_running("window.open('/opened?x=1');");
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

}  // namespace
}  // namespace integration
