#include "curl_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include "trellis/fatal.h"
#include "trellis/shared_library.h"

namespace http {
namespace {

constexpr char kSoname[] = "libcurl.so.4";

std::variant<CurlLibrary, std::string> load() {
  auto opened = trellis::SharedLibrary::open(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (auto* error = std::get_if<std::string>(&opened)) {
    return "libcurl could not be loaded: " + *error;
  }
  auto& handle = std::get<trellis::SharedLibrary>(opened);
  CurlLibrary curl;
  if (!handle.bind("curl_global_init", curl.global_init) ||
      !handle.bind("curl_easy_init", curl.easy_init) ||
      !handle.bind("curl_easy_setopt", curl.easy_setopt) ||
      !handle.bind("curl_easy_perform", curl.easy_perform) ||
      !handle.bind("curl_easy_getinfo", curl.easy_getinfo) ||
      !handle.bind("curl_easy_cleanup", curl.easy_cleanup) ||
      !handle.bind("curl_easy_strerror", curl.easy_strerror)) {
    return std::string(kSoname) + " lacks a function of libcurl's easy interface";
  }
  std::move(handle).keep_loaded();
  if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    trellis::fatal("http: libcurl could not be initialized");
  }
  return curl;
}

}  // namespace

const std::variant<CurlLibrary, std::string>& curl_library() {
  static const std::variant<CurlLibrary, std::string> library = load();
  return library;
}

}  // namespace http
