/*
 * Compares the parsed host as exact text, so "localhost.example.com" doesn't match.
 */
#include "settings/loopback_hosts.h"

#include <algorithm>

namespace quenlodar {

bool is_loopback_host(const whatwg::Url& url) {
  if (!url.has_host()) return false;
  const std::string host = url.host();
  return std::find(LOOPBACK_HOSTS.begin(), LOOPBACK_HOSTS.end(), host) != LOOPBACK_HOSTS.end();
}

}  // namespace quenlodar
