#include "curl_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace http {
namespace {

constexpr char kSoname[] = "libcurl.so.4";

template <class F>
bool bind(void* handle, const char* symbol, F& target) {
  target = reinterpret_cast<F>(dlsym(handle, symbol));
  return target != nullptr;
}

std::variant<CurlLibrary, std::string> load() {
  void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    return std::string("libcurl could not be loaded: ") + (error != nullptr ? error : kSoname);
  }
  CurlLibrary curl;
  if (!bind(handle, "curl_global_init", curl.global_init) ||
      !bind(handle, "curl_easy_init", curl.easy_init) ||
      !bind(handle, "curl_easy_setopt", curl.easy_setopt) ||
      !bind(handle, "curl_easy_perform", curl.easy_perform) ||
      !bind(handle, "curl_easy_getinfo", curl.easy_getinfo) ||
      !bind(handle, "curl_easy_cleanup", curl.easy_cleanup) ||
      !bind(handle, "curl_easy_strerror", curl.easy_strerror)) {
    dlclose(handle);
    return std::string(kSoname) + " lacks a function of libcurl's easy interface";
  }
  if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    std::fputs("http: libcurl could not be initialized\n", stderr);
    std::abort();
  }
  return curl;  // the handle stays open for the life of the process
}

}  // namespace

const std::variant<CurlLibrary, std::string>& curl_library() {
  static const std::variant<CurlLibrary, std::string> library = load();
  return library;
}

}  // namespace http
