/*
 * Hands one probe's answer to the latest link, with every field read and written under the mutex.
 */
#include "lib/sign_in_slot.h"

#include <utility>

namespace quenlodar {

bool SignInSlot::offer(SignInRequest request) {
  std::lock_guard lock(lock_);
  if (!probing_) {
    probing_ = true;
    // The request isn't stored here: the caller keeps it and passes it to settle.
    return true;
  }
  waiting_ = std::move(request);
  return false;
}

SignInSlot::Settled SignInSlot::settle(SignInRequest probed) {
  std::lock_guard lock(lock_);
  const bool same_server = !waiting_ || waiting_->server.href() == probed.server.href();
  SignInRequest latest = waiting_ ? std::move(*waiting_) : std::move(probed);
  waiting_.reset();
  // Staying true for another server makes links clicked during the next probe wait too.
  if (same_server) probing_ = false;
  return {std::move(latest), !same_server};
}

}  // namespace quenlodar
