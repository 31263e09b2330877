#pragma once
// libcurl, loaded the first time a request is made rather than when the program starts: only the
// desktop sign-in needs it, and linking it would load a dozen libraries before the first window.

#include <curl/curl.h>

#include "trellis/result.h"

namespace http {

struct CurlLibrary {
  CURLcode (*global_init)(long flags) = nullptr;
  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...) = nullptr;
  CURLcode (*easy_perform)(CURL* handle) = nullptr;
  CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...) = nullptr;
  void (*easy_cleanup)(CURL* handle) = nullptr;
  const char* (*easy_strerror)(CURLcode code) = nullptr;
};

// The library, loaded and globally initialized once; the error says why it could not be loaded.
// Safe to call from any thread.
const trellis::Result<CurlLibrary>& curl_library();

}  // namespace http
