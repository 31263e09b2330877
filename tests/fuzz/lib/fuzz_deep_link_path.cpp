// Deep links: the input is a payload of "deep-link://new-url" and also a list of link texts, one
// a line, each tried as is and behind the scheme. Every path begins with exactly one '/', and the
// page it stands for on a server, when there is one, is on that server's origin.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lib/deep_link_path.h"

namespace {

const std::vector<whatwg::Url>& servers() {
  static const std::vector<whatwg::Url> kServers = [] {
    std::vector<whatwg::Url> list;
    for (const char* text :
         {"https://app.x.y/", "http://127.0.0.1:8080/", "https://user:pw@app.x.y:8443/base/"}) {
      list.push_back(*whatwg::parse(text));
    }
    return list;
  }();
  return kServers;
}

void check(const std::vector<whatwg::Url>& links) {
  const auto path = quenlodar::deep_link_path(links);
  if (!path) return;
  if (!path->starts_with('/') || path->starts_with("//")) std::abort();
  for (const auto& server : servers()) {
    const auto target = quenlodar::in_app_target(server, *path);
    if (target && !whatwg::same_origin(*target, server)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (auto links = quenlodar::read_deep_link_payload(input)) check(*links);

  std::vector<whatwg::Url> links;
  std::string_view rest = input;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (auto url = whatwg::parse(line)) links.push_back(std::move(*url));
    if (auto url = whatwg::parse("quenlodar:" + std::string(line)))
      links.push_back(std::move(*url));
  }
  check(links);
  return 0;
}
