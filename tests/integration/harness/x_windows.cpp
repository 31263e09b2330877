/*
 * Queries and drives other programs' windows over one Xlib connection, opened by the constructor
 * and closed by the destructor. Lookups walk the root window's children and keep those whose
 * process id property matches; the window ids they yield are what the other methods take. A window
 * may vanish between two calls, so protocol errors are dropped and failure shows in return values
 * instead. Methods that send or change something end with XSync, so the X server has handled the
 * requests before they return.
 */
#include "x_windows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

namespace integration {
namespace {

// Windows of other tests come and go on the shared display: errors about them are expected.
int ignore_error(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

XWindows::XWindows() : display_(XOpenDisplay(nullptr)) {
  if (display_ == nullptr) {
    std::fprintf(stderr, "cannot open the X display\n");
    std::abort();
  }
  // The handler holds for the whole process, not just this display. Xlib's default one would end
  // the test run at the first error, such as BadWindow for a window closed since it was listed.
  XSetErrorHandler(ignore_error);
}

XWindows::~XWindows() {
  XCloseDisplay(display_);
}

std::optional<unsigned long> XWindows::pid_of(Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom property = XInternAtom(display_, "_NET_WM_PID", False);
  std::optional<unsigned long> pid;
  // The length of 1 counts 32-bit units, but Xlib hands format 32 data over as C longs, hence the
  // cast to unsigned long below. A missing property still returns Success, with type None, so type
  // and count are checked too.
  if (XGetWindowProperty(display_, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr && type == XA_CARDINAL && format == 32 && count == 1) {
    pid = *reinterpret_cast<unsigned long*>(data);
  }
  if (data != nullptr) XFree(data);
  return pid;
}

std::string XWindows::title_of(Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  const Atom property = XInternAtom(display_, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  // The length is in 32-bit units here as well: 1024 of them read at most 4096 bytes, and a longer
  // title comes back cut. A missing title gives an empty string.
  if (XGetWindowProperty(display_, window, property, 0, 1024, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && type == utf8 && format == 8) {
    title.assign(reinterpret_cast<char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  return title;
}

std::vector<Window> XWindows::top_levels_of(pid_t pid) {
  std::vector<Window> windows;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  // Lists direct children of the root only, so a window that a window manager has put inside a
  // frame is not among them.
  if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) {
    return windows;
  }
  for (unsigned i = 0; i < count; ++i) {
    // An empty optional equals no number, so windows without a process id are skipped.
    if (pid_of(children[i]) == static_cast<unsigned long>(pid)) windows.push_back(children[i]);
  }
  if (children != nullptr) XFree(children);
  return windows;
}

std::optional<Window> XWindows::find(pid_t pid, const std::string& title) {
  for (Window window : top_levels_of(pid)) {
    if (title_of(window) == title) return window;
  }
  return std::nullopt;
}

int XWindows::mapped_count(pid_t pid) {
  int count = 0;
  for (Window window : top_levels_of(pid)) count += mapped(window) ? 1 : 0;
  return count;
}

bool XWindows::mapped(Window window) {
  XWindowAttributes attributes{};
  // IsUnviewable, a mapped window with an unmapped ancestor, counts as mapped.
  return XGetWindowAttributes(display_, window, &attributes) != 0 &&
         attributes.map_state != IsUnmapped;
}

std::optional<Size> XWindows::size(Window window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display_, window, &attributes) == 0) return std::nullopt;
  return Size{attributes.width, attributes.height};
}

std::optional<Point> XWindows::position(Window window) {
  int x = 0;
  int y = 0;
  Window child = 0;
  // Translates the window's own (0, 0) into root coordinates, which holds however deep the window
  // is nested.
  if (XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child) ==
      0) {
    return std::nullopt;
  }
  return Point{x, y};
}

Size XWindows::screen_size() {
  const int screen = DefaultScreen(display_);
  return {DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
}

void XWindows::resize(Window window, Size size) {
  XResizeWindow(display_, window, static_cast<unsigned>(size.width),
                static_cast<unsigned>(size.height));
  XSync(display_, False);
}

void XWindows::request_close(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window, whatever events
  // it has selected.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XSync(display_, False);
}

void XWindows::click(Window window, Point at) {
  // If the position cannot be read, only the root coordinates are off; x and y stay relative to
  // the window.
  const Point corner = position(window).value_or(Point{});
  // Crossing, motion and button events lay out these first fields alike.
  const auto event_of = [&](int type) {
    XEvent event{};
    XButtonEvent& common = event.xbutton;
    common.type = type;
    common.send_event = True;
    common.display = display_;
    common.window = window;
    common.root = DefaultRootWindow(display_);
    common.time = CurrentTime;
    common.x = at.x;
    common.y = at.y;
    common.x_root = corner.x + at.x;
    common.y_root = corner.y + at.y;
    return event;
  };
  const auto send = [&](XEvent event, long mask) {
    XSendEvent(display_, window, True, mask, &event);
  };

  XEvent enter = event_of(EnterNotify);
  enter.xcrossing.mode = NotifyNormal;
  enter.xcrossing.detail = NotifyAncestor;
  enter.xcrossing.same_screen = True;
  enter.xcrossing.focus = True;
  send(enter, EnterWindowMask);
  XEvent motion = event_of(MotionNotify);
  motion.xmotion.same_screen = True;
  send(motion, PointerMotionMask);
  XEvent press = event_of(ButtonPress);
  press.xbutton.button = Button1;
  press.xbutton.same_screen = True;
  send(press, ButtonPressMask);
  XEvent release = press;
  release.xbutton.type = ButtonRelease;
  // The state field tells which buttons were down just before the event: none at the press, the
  // first one at the release.
  release.xbutton.state = Button1Mask;
  send(release, ButtonReleaseMask);
  XSync(display_, False);
}

}  // namespace integration
