/*
 * Bounds what is sent and remembered: cut_utf8 shortens a text at a character boundary, and
 * ActiveList keeps entries in order of sending, so the oldest are at the front when room is
 * needed.
 */
#include "notification_limits.h"

#include <algorithm>

namespace trellis::notification {

std::string cut_utf8(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // The text is longer than limit here, so text[end] is in range. With "aé" (3 bytes) and a limit
  // of 2, text[2] is a continuation byte, so end drops to 1 and "a" is left.
  std::size_t end = limit;
  // Back off continuation bytes (10xxxxxx) to the start of the sequence that would be split.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

void ActiveList::remember(std::uint32_t replaced, std::uint32_t id, const Content& content) {
  // Both ids go, since the answer to a replacement may carry the old id or a new one; each id is
  // thus held once.
  std::erase_if(entries_, [&](const Sent& sent) {
    return sent.id == id || (replaced != 0 && sent.id == replaced);
  });
  entries_.push_back(Sent{id, content});
  if (entries_.size() > kMaxActive) {
    entries_.erase(entries_.begin(),
                   entries_.begin() + static_cast<std::ptrdiff_t>(entries_.size() - kMaxActive));
  }
}

void ActiveList::forget(std::uint32_t id) {
  std::erase_if(entries_, [id](const Sent& sent) { return sent.id == id; });
}

bool ActiveList::contains(std::uint32_t id) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [id](const Sent& sent) { return sent.id == id; });
}

}  // namespace trellis::notification
