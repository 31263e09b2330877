#include "http/get.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "curl_library.h"
#include "http/root_certificates.h"

namespace http {
namespace {

struct EasyDeleter {
  const CurlLibrary* curl;
  void operator()(CURL* handle) const { curl->easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct Transfer {
  const CurlLibrary* curl = nullptr;
  CURL* handle = nullptr;
  std::optional<long> status;
};

// Header lines arrive one at a time; the empty line closes a header block. Once the block of a
// final (non-1xx) response is complete its status is all we need, so the transfer is stopped there
// and no byte of the body is taken. libcurl reports that stop as a write error, which get() ignores
// when a status was recorded.
size_t on_header_line(char* data, size_t size, size_t count, void* user) noexcept {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t length = size * count;
  const std::string_view line(data, length);
  if (line == "\r\n" || line == "\n") {
    long code = 0;
    if (transfer->curl->easy_getinfo(transfer->handle, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK &&
        code >= 200) {
      transfer->status = code;
      return 0;
    }
  }
  return length;
}

// Never reached while on_header_line stops the transfer first; it keeps libcurl's default of
// writing the body to stdout out of the picture.
size_t refuse_body(char*, size_t, size_t, void*) noexcept {
  return 0;
}

FailureKind failure_kind_of(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_CONNECT:
      return FailureKind::Connect;
    case CURLE_COULDNT_RESOLVE_HOST:
      return FailureKind::Resolve;
    case CURLE_OPERATION_TIMEDOUT:
      return FailureKind::Timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
      return FailureKind::Tls;
    default:
      return FailureKind::Other;
  }
}

// Every option is checked: a libcurl that silently ignored one of them (no proxy, the root set, no
// redirects) would change what the request does.
class Options {
 public:
  Options(const CurlLibrary& curl, CURL* handle) : curl_(curl), handle_(handle) {}
  template <typename Value>
  Options& set(CURLoption option, Value value) {
    if (result_ == CURLE_OK) result_ = curl_.easy_setopt(handle_, option, value);
    return *this;
  }
  CURLcode result() const { return result_; }

 private:
  const CurlLibrary& curl_;
  CURL* handle_;
  CURLcode result_ = CURLE_OK;
};

}  // namespace

Outcome get(std::string_view url, std::chrono::milliseconds time_limit,
            std::string_view trusted_roots_pem, const RequestHeaders& headers) {
  const auto& library = curl_library();
  if (!library) return Failure{FailureKind::Other, library.error().message};
  const CurlLibrary& curl = library.value();
  EasyHandle handle(curl.easy_init(), EasyDeleter{&curl});
  if (!handle) return Failure{FailureKind::Other, "libcurl could not create a transfer"};

  const std::string url_text(url);
  const std::string user_agent(headers.user_agent);
  // libcurl reads 0 as "no limit"; a limit that is already over still gets one millisecond.
  const long limit_ms =
      static_cast<long>(std::max<std::chrono::milliseconds::rep>(time_limit.count(), 1));
  curl_blob roots{const_cast<char*>(trusted_roots_pem.data()), trusted_roots_pem.size(),
                  CURL_BLOB_NOCOPY};
  Transfer transfer{&curl, handle.get(), std::nullopt};
  char error_text[CURL_ERROR_SIZE] = {};

  Options options(curl, handle.get());
  options.set(CURLOPT_URL, url_text.c_str())
      .set(CURLOPT_PROTOCOLS_STR, "http,https")
      .set(CURLOPT_HTTPGET, 1L)
      .set(CURLOPT_FOLLOWLOCATION, 0L)
      .set(CURLOPT_TIMEOUT_MS, limit_ms)
      // No signals: the request may run on any thread of a multi-threaded program.
      .set(CURLOPT_NOSIGNAL, 1L)
      // An empty proxy turns off the proxy variables of the environment.
      .set(CURLOPT_PROXY, "")
      .set(CURLOPT_NOPROXY, "*")
      .set(CURLOPT_SSL_VERIFYPEER, 1L)
      .set(CURLOPT_SSL_VERIFYHOST, 2L)
      // No file or folder of the system's store: only the blob below.
      .set(CURLOPT_CAINFO, static_cast<const char*>(nullptr))
      .set(CURLOPT_CAPATH, static_cast<const char*>(nullptr))
      .set(CURLOPT_CAINFO_BLOB, &roots)
      .set(CURLOPT_HEADERFUNCTION, &on_header_line)
      .set(CURLOPT_HEADERDATA, &transfer)
      .set(CURLOPT_WRITEFUNCTION, &refuse_body)
      .set(CURLOPT_ERRORBUFFER, error_text);
  if (!user_agent.empty()) options.set(CURLOPT_USERAGENT, user_agent.c_str());
  if (options.result() != CURLE_OK) {
    return Failure{FailureKind::Other, std::string("libcurl refused an option: ") +
                                           curl.easy_strerror(options.result())};
  }

  const CURLcode code = curl.easy_perform(handle.get());
  if (transfer.status) return Status{*transfer.status};
  if (code == CURLE_OK) {
    // A response without a header block end cannot happen over HTTP/1.x or HTTP/2; report it.
    return Failure{FailureKind::Other, "the response carried no status"};
  }
  return Failure{failure_kind_of(code),
                 error_text[0] != '\0' ? std::string(error_text) : curl.easy_strerror(code)};
}

Outcome get(std::string_view url, std::chrono::milliseconds time_limit,
            const RequestHeaders& headers) {
  return get(url, time_limit, builtin_root_certificates(), headers);
}

std::string_view to_string(FailureKind kind) {
  switch (kind) {
    case FailureKind::Connect:
      return "connect";
    case FailureKind::Resolve:
      return "resolve";
    case FailureKind::Tls:
      return "tls";
    case FailureKind::Timeout:
      return "timeout";
    case FailureKind::Other:
      break;
  }
  return "other";
}

}  // namespace http
