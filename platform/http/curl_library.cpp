/*
 * Opens libcurl at run time, fills a table of function pointers from it and runs its global
 * initialization. The outcome is kept for the life of the process, so a failed load is not tried
 * again: later calls get the same error.
 */
#include "curl_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "trellis/fatal.h"
#include "trellis/shared_library.h"

namespace http {
namespace {

constexpr char kSoname[] = "libcurl.so.4";

trellis::Result<CurlLibrary> load() {
  auto opened = trellis::SharedLibrary::open(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (!opened) return trellis::Error{"libcurl could not be loaded: " + opened.error().message};
  auto& handle = opened.value();
  CurlLibrary curl;
  if (!handle.bind("curl_global_init", curl.global_init) ||
      !handle.bind("curl_easy_init", curl.easy_init) ||
      !handle.bind("curl_easy_setopt", curl.easy_setopt) ||
      !handle.bind("curl_easy_perform", curl.easy_perform) ||
      !handle.bind("curl_easy_getinfo", curl.easy_getinfo) ||
      !handle.bind("curl_easy_cleanup", curl.easy_cleanup) ||
      !handle.bind("curl_easy_strerror", curl.easy_strerror)) {
    return trellis::Error{std::string(kSoname) + " lacks a function of libcurl's easy interface"};
  }
  // Comes after every bind has succeeded: the pointers in the returned table are valid only while
  // the library stays mapped.
  std::move(handle).keep_loaded();
  if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    trellis::fatal("http: libcurl could not be initialized");
  }
  return curl;
}

}  // namespace

const trellis::Result<CurlLibrary>& curl_library() {
  // The language runs this initializer once even when several threads arrive together; the others
  // wait for load() to finish.
  static const trellis::Result<CurlLibrary> library = load();
  return library;
}

}  // namespace http
