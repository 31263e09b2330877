#pragma once
// Looking at the program's windows on the X display as a window manager would: by process and
// title, whether they are mapped, their size, and asking one to close.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace integration {

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

struct Point {
  int x = 0;
  int y = 0;
};

class XWindows {
 public:
  XWindows();  // opens the display of $DISPLAY
  ~XWindows();
  XWindows(const XWindows&) = delete;
  XWindows& operator=(const XWindows&) = delete;

  // The top-level windows of the process (with its _NET_WM_PID), mapped or not.
  std::vector<Window> top_levels_of(pid_t pid);
  // The top-level window of the process with the title.
  std::optional<Window> find(pid_t pid, const std::string& title);
  // Mapped top-level windows of the process.
  int mapped_count(pid_t pid);

  bool mapped(Window window);
  std::optional<Size> size(Window window);
  // The window's top-left corner on the screen.
  std::optional<Point> position(Window window);
  Size screen_size();
  void resize(Window window, Size size);
  // What a window manager sends when the user closes the window: WM_DELETE_WINDOW.
  void request_close(Window window);
  // A person's click of the first button at a point of the window. The events go to the window
  // itself, not through the shared pointer, so windows of other tests on the display cannot take
  // them; GTK reads such events only in a program started with GDK_CORE_DEVICE_EVENTS=1.
  void click(Window window, Point at);

 private:
  std::optional<unsigned long> pid_of(Window window);
  std::string title_of(Window window);
  Display* display_;
};

}  // namespace integration
