#pragma once
// Menus as data: items with ids and the predefined separator. The tray builds its native menu from
// this; activations reach the application-wide menu listeners with the item's id.

#include <string>
#include <vector>

namespace trellis {

struct MenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
};

struct MenuEvent {
  std::string id;
};

class Menu {
 public:
  struct Entry {
    bool separator = false;
    MenuItem item;  // unused for a separator
  };

  Menu& append(MenuItem item) {
    entries_.push_back({false, std::move(item)});
    return *this;
  }
  Menu& append_separator() {
    entries_.push_back({true, {}});
    return *this;
  }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace trellis
