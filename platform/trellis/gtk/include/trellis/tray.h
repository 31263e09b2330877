#pragma once
// A tray icon over the desktop's indicator library (libayatana-appindicator3, loaded at run time).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "trellis/app.h"
#include "trellis/menu.h"
#include "trellis/result.h"

namespace trellis {

namespace gtk {
class Tray;
}

enum class MouseButton : std::uint8_t { Left, Right, Middle };
enum class MouseButtonState : std::uint8_t { Up, Down };

struct TrayEvent {
  enum class Kind : std::uint8_t { Click, DoubleClick, Enter, Move, Leave };
  Kind kind = Kind::Click;
  MouseButton button = MouseButton::Left;         // Click and DoubleClick
  MouseButtonState state = MouseButtonState::Up;  // Click
  std::string id;                                 // the tray icon's id
};

// RGBA pixels, rows top to bottom, owned.
struct TrayImage {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  static TrayImage copy_of(const Icon& icon);
};

class TrayIcon {
 public:
  explicit TrayIcon(std::shared_ptr<gtk::Tray> impl) : impl_(std::move(impl)) {}
  const std::string& id() const;
  App app() const;
  // Whether the desktop's tray shows the icon: a StatusNotifierWatcher on the session bus has
  // taken it. False until then, while the tray is gone, and without a session bus. Any thread.
  bool hosted() const;
  gtk::Tray& impl() const { return *impl_; }

 private:
  std::shared_ptr<gtk::Tray> impl_;
};

// Tray events, where the backend reports them (the indicator library reports none).
using TrayEventHandler = std::function<void(const TrayIcon&, const TrayEvent&)>;

class TrayIconBuilder {
 public:
  explicit TrayIconBuilder(std::string id);
  TrayIconBuilder& tooltip(std::string text);
  TrayIconBuilder& menu(Menu menu);
  TrayIconBuilder& icon(TrayImage image);
  TrayIconBuilder& show_menu_on_left_click(bool show);
  TrayIconBuilder& on_tray_icon_event(TrayEventHandler handler);

  // Main thread only. Loads the indicator library on first use: when neither it nor its older
  // name can be loaded, that is fatal. The application keeps the icon until the process ends.
  Result<TrayIcon> build(const App& app);

  struct Options {
    std::string id;
    std::optional<std::string> tooltip;
    std::optional<Menu> menu;
    std::optional<TrayImage> icon;
    bool show_menu_on_left_click = true;
    TrayEventHandler on_event;
  };

 private:
  Options options_;
};

}  // namespace trellis
