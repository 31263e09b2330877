#pragma once
// What a page may ask of the desktop's notifications: texts of a sane length, a bounded list of
// notifications remembered, and a bounded rate. No GLib here.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "notification_content.h"
#include "trellis/token_bucket.h"

namespace trellis::notification {

// A desktop shows a few lines of a notification; far longer texts only risk the bus connection.
inline constexpr std::size_t kMaxTextBytes = std::size_t{64} * 1024;
// Notifications remembered as shown; the oldest are forgotten first. Some servers never report a
// notification closed.
inline constexpr std::size_t kMaxActive = 200;
// A page may show this many at once, then this many a second.
inline constexpr double kBurst = 10;
inline constexpr double kPerSecond = 3;

inline constexpr const char* kTooManyText =
    "Couldn't show the notification: too many at once. A page may show 10 in a row and then 3 a "
    "second.";

// `text` cut to at most `limit` bytes, without splitting a UTF-8 sequence.
std::string cut_utf8(std::string text, std::size_t limit = kMaxTextBytes);

struct Sent {
  std::uint32_t id = 0;
  Content content;
};

// What this process sent and has not seen closed, oldest first, at most kMaxActive.
class ActiveList {
 public:
  // A new id, or the server's answer to a replacement (`replaced`, 0 for none).
  void remember(std::uint32_t replaced, std::uint32_t id, const Content& content);
  void forget(std::uint32_t id);
  bool contains(std::uint32_t id) const;
  const std::vector<Sent>& entries() const { return entries_; }

 private:
  std::vector<Sent> entries_;
};

// One bucket for all pages: kBurst at once, then kPerSecond a second.
class Throttle : public TokenBucket {
 public:
  Throttle() : TokenBucket(kBurst, kPerSecond) {}
  bool take(std::size_t count, Clock::time_point now = Clock::now()) {
    return TokenBucket::take(count, now);
  }
};

}  // namespace trellis::notification
