/*
 * Keeps named listeners in one list under a mutex and hands an emitted event to those whose name
 * matches exactly. Listening and emitting refuse the same malformed names, and the id given on
 * listening is what removes the entry later. Emitting collects the matching listeners under the
 * lock, then calls them on the emitting thread once the lock is released.
 */
#include "trellis/events.h"

#include <algorithm>

namespace trellis {

bool is_valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

Result<EventId> EventBus::listen(std::string_view name, EventListener listener) {
  if (!is_valid_event_name(name)) {
    return Error{"invalid event name \"" + std::string(name) + "\""};
  }
  std::lock_guard lock(mutex_);
  const EventId id = next_id_++;
  entries_.push_back({id, std::string(name), std::make_shared<EventListener>(std::move(listener))});
  return id;
}

void EventBus::unlisten(EventId id) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [id](const Entry& entry) { return entry.id == id; });
}

Status EventBus::emit(std::string_view name, const nlohmann::json& payload) {
  if (!is_valid_event_name(name)) {
    return Error{"invalid event name \"" + std::string(name) + "\""};
  }
  // The shared pointers keep a listener alive for this round even if it is unlistened meanwhile,
  // so it may still get this event. With the lock released, a listener can itself listen, unlisten
  // or emit.
  std::vector<std::shared_ptr<EventListener>> listeners;
  {
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries_) {
      if (entry.name == name) listeners.push_back(entry.listener);
    }
  }
  // Invalid UTF-8 in the payload becomes U+FFFD; the strict handler would throw here.
  const Event event{std::string(name),
                    payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
  for (const auto& listener : listeners) (*listener)(event);
  return {};
}

}  // namespace trellis
