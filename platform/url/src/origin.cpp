// Origins, their comparison and serialization.

#include "whatwg/url.h"

namespace whatwg {

// Schemes not handled here, "file" among them, get an opaque origin. A blob URL recurses at most
// once, since its inner URL must be http or https; an inner URL that fails to parse gives an
// opaque origin too.
Origin Url::origin() const {
  if (scheme_ == "blob") {
    // The origin of the URL inside a blob URL, when that is an http(s) URL.
    const auto inner = parse(path());
    if (inner && (inner->scheme_ == "http" || inner->scheme_ == "https")) return inner->origin();
    return Origin{};
  }
  if (scheme_ == "ftp" || scheme_ == "http" || scheme_ == "https" || scheme_ == "ws" ||
      scheme_ == "wss") {
    Origin origin;
    origin.opaque = false;
    origin.scheme = scheme_;
    origin.host = host_.value_or(Host{});
    origin.port = port_;
    return origin;
  }
  return Origin{};
}

std::string Origin::serialize() const {
  if (opaque) return "null";
  std::string out = scheme + "://" + host.serialize();
  if (port) out += ":" + std::to_string(*port);
  return out;
}

bool same_origin(const Origin& a, const Origin& b) {
  if (a.opaque || b.opaque) return false;
  // Filling in defaults makes an https origin without a port equal to one that states 443.
  return a.scheme == b.scheme && a.host == b.host &&
         a.port.value_or(default_port(a.scheme).value_or(0)) ==
             b.port.value_or(default_port(b.scheme).value_or(0));
}

bool same_origin(const Url& a, const Url& b) {
  return same_origin(a.origin(), b.origin());
}

}  // namespace whatwg
