#pragma once
// Application events by name. Listeners run on the emitting thread before emit returns.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "trellis/result.h"

namespace trellis {

struct Event {
  std::string name;
  std::string payload;  // JSON text
};

using EventId = std::uint64_t;
using EventListener = std::function<void(const Event&)>;

// Event names: non-empty, of ASCII letters, digits, '-', '/', ':' and '_'.
bool is_valid_event_name(std::string_view name);

class EventBus {
 public:
  Result<EventId> listen(std::string_view name, EventListener listener);
  void unlisten(EventId id);
  // Runs every listener of the name, in the order they were added, on the calling thread. A
  // listener may listen, unlisten and emit itself.
  Status emit(std::string_view name, const nlohmann::json& payload);

 private:
  struct Entry {
    EventId id;
    std::string name;
    std::shared_ptr<EventListener> listener;
  };
  std::mutex mutex_;
  EventId next_id_ = 1;
  std::vector<Entry> entries_;
};

}  // namespace trellis
