// A recording stand-in for libunity's launcher entry, built as libunity.so.9 in a folder of its
// own; the badge test puts that folder on LD_LIBRARY_PATH and reads the record back.

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Entry {
  std::string desktop_id;
};

}  // namespace

extern "C" {

// What the plugin did, one line a call: "entry <id>", "count <n>", "visible <0|1>".
__attribute__((visibility("default"))) std::vector<std::string>* unity_stand_in_calls() {
  static std::vector<std::string> calls;
  return &calls;
}

__attribute__((visibility("default"))) void* unity_launcher_entry_get_for_desktop_id(
    const char* desktop_id) {
  unity_stand_in_calls()->push_back(std::string("entry ") + desktop_id);
  static Entry entry;
  entry.desktop_id = desktop_id;
  return &entry;
}

__attribute__((visibility("default"))) void unity_launcher_entry_set_count(void* entry,
                                                                           std::int64_t count) {
  if (entry == nullptr) return;
  unity_stand_in_calls()->push_back("count " + std::to_string(count));
}

__attribute__((visibility("default"))) void unity_launcher_entry_set_count_visible(void* entry,
                                                                                   int visible) {
  if (entry == nullptr) return;
  unity_stand_in_calls()->push_back("visible " + std::to_string(visible));
}
}
