#pragma once
// One sign-in probe at a time. The probe asks the server whether it offers the desktop sign-in;
// its answer holds for every sign-in link of that server, so a link clicked while it runs starts
// no probe of its own: it takes the place of the link waiting for the answer, and the answer goes
// to the link clicked last. The person's latest choice (another provider, say) is the one that
// goes on, once, however often they clicked.

#include <mutex>
#include <optional>

#include "whatwg/url.h"

namespace quenlodar {

struct SignInRequest {
  whatwg::Url server;   // the server address when the link was clicked
  whatwg::Url sign_in;  // the link
};

class SignInSlot {
 public:
  // True when no probe runs: the caller starts one for `request`. While one runs, `request`
  // replaces the one waiting for its answer, and the answer is false.
  bool offer(SignInRequest request);

  // What a probe's answer settles.
  struct Settled {
    SignInRequest request;
    bool probe_again = false;  // the request is for another server: probe that one first
  };
  // Called when the probe of `probed.server` has its answer. The answer settles the request
  // offered last meanwhile, or `probed` itself when none came, and the slot is free again. When
  // the server changed meanwhile, the answer settles nothing: the slot stays taken and the caller
  // probes again for the request answered here.
  Settled settle(SignInRequest probed);

 private:
  std::mutex lock_;
  bool probing_ = false;
  std::optional<SignInRequest> waiting_;
};

}  // namespace quenlodar
