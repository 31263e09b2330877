// The URL serializer and the URL API's getters.

#include "scheme.h"
#include "whatwg/url.h"

namespace whatwg {

bool Url::is_special() const {
  return detail::is_special_scheme(scheme_);
}

std::string Url::host() const {
  return host_ ? host_->serialize() : std::string();
}

// Each segment gets a slash before it, so {"a", ""} gives "/a/" and an empty list gives "".
std::string Url::path() const {
  if (opaque_path_) return *opaque_path_;
  std::string out;
  for (const std::string& segment : path_) {
    out.push_back('/');
    out += segment;
  }
  return out;
}

std::string Url::href_without_fragment() const {
  std::string out = scheme_ + ":";
  // Tests whether a host is present, not whether it has text: an empty host still writes "//".
  if (host_) {
    out += "//";
    if (!username_.empty() || !password_.empty()) {
      out += username_;
      // With a password but no username this still yields ":password@".
      if (!password_.empty()) out += ":" + password_;
      out.push_back('@');
    }
    out += host_->serialize();
    if (port_) out += ":" + std::to_string(*port_);
  }
  // Without a host, a path starting with an empty segment would read as "//host".
  if (!host_ && !opaque_path_ && path_.size() > 1 && path_[0].empty()) out += "/.";
  out += path();
  // A query that is present but empty keeps its "?", whereas search() returns "" for it. The
  // fragment differs in the same way between href() and hash().
  if (query_) out += "?" + *query_;
  return out;
}

std::string Url::href() const {
  std::string out = href_without_fragment();
  if (fragment_) out += "#" + *fragment_;
  return out;
}

std::string Url::protocol() const {
  return scheme_ + ":";
}

std::string Url::host_and_port() const {
  // Without a host the result is empty, whatever the port.
  if (!host_) return {};
  if (!port_) return host_->serialize();
  return host_->serialize() + ":" + std::to_string(*port_);
}

std::string Url::hostname() const {
  return host();
}

std::string Url::port_text() const {
  return port_ ? std::to_string(*port_) : std::string();
}

std::string Url::pathname() const {
  return path();
}

std::string Url::search() const {
  if (!query_ || query_->empty()) return {};
  return "?" + *query_;
}

std::string Url::hash() const {
  if (!fragment_ || fragment_->empty()) return {};
  return "#" + *fragment_;
}

}  // namespace whatwg
