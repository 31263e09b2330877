// Start-up with settings.json, .window-state.json or the desktop entry in odd shapes: a FIFO, a
// link to /dev/zero, a folder, a file far too large, geometry no screen can hold, a number no
// double can hold. Each start reaches its window within the start limit, with the settings and
// geometry expected, and an odd desktop entry is replaced by the program's own.

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "integration_test.h"

namespace integration {
namespace {

// Which server a start should end up on: Defaults when settings.json is unusable, Chosen when the
// test's own server must be opened.
enum class Server { Defaults, Chosen };

// One case: prepare runs before the program starts, size only once the window is mapped.
struct OddFile {
  std::string name;
  // Puts the odd file in place, in the program's configuration folder, given the server's origin.
  std::function<void(const std::filesystem::path& folder, const std::string& origin)> prepare;
  Server server = Server::Chosen;
  // The window's expected size, given the screen's; none: the size setup gives it, 1280x820.
  std::function<Size(Size screen)> size;
};

void PrintTo(const OddFile& c, std::ostream* os) {
  *os << c.name;
}

// Builds well-formed JSON, so a case is odd only through its numbers or what is added around it.
// The parameters are long long, which leaves room for values at the edge of int and past it.
std::string window_state(long long width, long long height, long long x, long long y) {
  return "{\"main\": {\"width\": " + std::to_string(width) +
         ", \"height\": " + std::to_string(height) + ", \"x\": " + std::to_string(x) +
         ", \"y\": " + std::to_string(y) +
         ", \"maximized\": false, \"visible\": true, \"decorated\": true, \"fullscreen\": "
         "false}}";
}

// A plain open of a FIFO for reading blocks until a writer comes, and none ever does here. An
// existing file is removed first, since mkfifo fails on a path that is taken.
void fifo(const std::filesystem::path& path) {
  std::filesystem::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
}

// Reading /dev/zero never reaches an end, so a reader without a size limit would not finish.
void link_to_dev_zero(const std::filesystem::path& path) {
  std::filesystem::remove(path);
  std::filesystem::create_symlink("/dev/zero", path);
}

void folder(const std::filesystem::path& path) {
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
}

constexpr long long kIntMax = std::numeric_limits<int>::max();

class OddFiles : public IntegrationTest, public ::testing::WithParamInterface<OddFile> {};

TEST_P(OddFiles, StartToTheWindowWithTheExpectedChoice) {
  const auto& c = GetParam();
  // The odd file must be in place before start(), as the case is about what the program finds
  // while starting up.
  c.prepare(sandbox.app_config(), server.origin());
  auto& program = start();
  const auto window = main_window(program);
  ASSERT_TRUE(window) << "no window";
  ASSERT_TRUE(eventually([&] { return x.mapped(*window); }, kStartLimit)) << "not mapped";

  // A chosen server proves itself by its page loading. The defaults can only be shown by absence:
  // no request reaches the test server for four seconds while the program keeps running.
  if (c.server == Server::Chosen) {
    EXPECT_TRUE(wait_for_server_page()) << "the chosen server was not opened";
  } else {
    // The defaults name the production server, which does not resolve here.
    EXPECT_TRUE(throughout([&] { return server.requests().empty() && program.running(); }, 4s));
  }

  const Size screen = x.screen_size();
  const Size expected = c.size ? c.size(screen) : Size{1280, 820};
  // Polled rather than read once, because the window can be mapped before it has its final size.
  EXPECT_TRUE(eventually([&] { return x.size(*window) == expected; }, kActionLimit))
      << "size " << x.size(*window).value_or(Size{}).width << "x"
      << x.size(*window).value_or(Size{}).height << ", expected " << expected.width << "x"
      << expected.height;
  const auto size = x.size(*window).value_or(Size{});
  const auto corner = x.position(*window);
  ASSERT_TRUE(corner);
  // At least one pixel of the window must overlap the screen. On a 1920x1080 screen, a corner left
  // at 30000,30000 fails the first two tests, and a 1920 wide window left at x = -1000000 fails
  // the third, its right edge being at -998080.
  EXPECT_TRUE(corner->x < screen.width && corner->y < screen.height && corner->x + size.width > 0 &&
              corner->y + size.height > 0)
      << "off the screen at " << corner->x << "," << corner->y;
  EXPECT_TRUE(program.running());
}

using Prepare = std::function<void(const std::filesystem::path&, const std::string&)>;

OddFile with_defaults(std::string name, Prepare prepare) {
  return {std::move(name), std::move(prepare), Server::Defaults, nullptr};
}

// Without a size the function stays empty, which the test reads as 1280x820.
OddFile with_server(std::string name, Prepare prepare, std::function<Size(Size)> size = nullptr) {
  return {std::move(name), std::move(prepare), Server::Chosen, std::move(size)};
}

Size whole_screen(Size screen) {
  return screen;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OddFiles,
    ::testing::Values(
        with_defaults("SettingsFifo", [](auto& dir, auto&) { fifo(dir / "settings.json"); }),
        with_defaults("SettingsLinkToDevZero",
                      [](auto& dir, auto&) { link_to_dev_zero(dir / "settings.json"); }),
        with_defaults("SettingsFolder", [](auto& dir, auto&) { folder(dir / "settings.json"); }),
        with_server("SettingsOverflowingNumber",
                    [](auto& dir, auto& origin) {
                      // 1e400 is beyond the largest double, about 1.8e308, while the rest of the
                      // file is valid. The case expects the custom URL to be honoured all the
                      // same, not a fall back to the defaults.
                      write_file(
                          dir / "settings.json",
                          R"({"x": 1e400, "server": "custom", "customUrl": ")" + origin + "\"}");
                    }),
        with_server("WindowStateFifo", [](auto& dir, auto&) { fifo(dir / ".window-state.json"); }),
        with_server("WindowStateLinkToDevZero",
                    [](auto& dir, auto&) { link_to_dev_zero(dir / ".window-state.json"); }),
        with_server("WindowStateFolder",
                    [](auto& dir, auto&) { folder(dir / ".window-state.json"); }),
        with_server("WindowStateOver64KiB",
                    [](auto& dir, auto&) {
                      // The state itself is valid and the 65536 trailing spaces are legal JSON, so
                      // only the length puts the file over 64 KiB. No size is given, so the window
                      // must open at 1280x820, not at the 1000x700 written here.
                      write_file(
                          dir / ".window-state.json",
                          window_state(1000, 700, 0, 0) + std::string(std::size_t{64} * 1024, ' '));
                    }),
        with_server(
            "WindowStateHugeSize",
            [](auto& dir, auto&) {
              // The largest int in both directions, at the origin: the window is expected to
              // shrink to exactly the screen's size.
              write_file(dir / ".window-state.json", window_state(kIntMax, kIntMax, 0, 0));
            },
            whole_screen),
        with_server(
            "WindowStateHugeSizeFarOffScreen",
            [](auto& dir, auto&) {
              // Both faults at once: the size must come down to the screen's and the position must
              // come back onto it.
              write_file(dir / ".window-state.json",
                         window_state(kIntMax, kIntMax, -1000000, -1000000));
            },
            whole_screen),
        with_server(
            "WindowStateOffScreen",
            [](auto& dir, auto&) {
              write_file(dir / ".window-state.json", window_state(1000, 700, 30000, 30000));
            },
            [](Size) {
              // Only the position is out of range, so the stored size is kept rather than replaced
              // by the default.
              return Size{1000, 700};
            })),
    [](const auto& info) { return info.param.name; });

struct OddEntry {
  std::string name;
  std::function<void(const std::filesystem::path& entry)> prepare;
};

void PrintTo(const OddEntry& c, std::ostream* os) {
  *os << c.name;
}

class OddDesktopEntries : public IntegrationTest, public ::testing::WithParamInterface<OddEntry> {};

TEST_P(OddDesktopEntries, StartToTheWindowAndReplaceTheEntry) {
  const auto entry = sandbox.data_home() / "applications" / "quenlodar-desktop-handler.desktop";
  // The fixture may not have this folder yet, and neither mkfifo nor a symlink creates missing
  // parents.
  std::filesystem::create_directories(entry.parent_path());
  GetParam().prepare(entry);
  auto& program = start();
  const auto window = main_window(program);
  ASSERT_TRUE(window) << "no window";
  ASSERT_TRUE(eventually([&] { return x.mapped(*window); }, kStartLimit)) << "not mapped";
  // The recorded xdg-mime call is the signal to look at the entry; the checks below read the file
  // only after it.
  ASSERT_TRUE(eventually([&] { return !sandbox.calls("xdg-mime").empty(); }, kActionLimit));
  // symlink_status does not follow links, so a link left in place is reported as a link and fails
  // here.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(entry)));
  // The newlines on both sides make this match a whole line, not part of a longer one.
  EXPECT_THAT(read_file(entry), ::testing::HasSubstr("\nMimeType=x-scheme-handler/quenlodar;\n"));
  EXPECT_TRUE(program.running());
}

// The helpers already have the signature of prepare, so they are passed as they are.
INSTANTIATE_TEST_SUITE_P(Cases, OddDesktopEntries,
                         ::testing::Values(OddEntry{"Fifo", fifo},
                                           OddEntry{"LinkToDevZero", link_to_dev_zero}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace integration
