/*
 * Checks http::get against servers that run on threads of the test process and listen on
 * 127.0.0.1. The plain ones record request heads or hold back their answer; the TLS one presents
 * certificates made at run time. Outcomes pass through status_of or failure_of, which turn the
 * unexpected alternative into a test failure and let the test go on. The servers' counts of
 * connections and requests show what the client really sent, which its outcome alone cannot tell.
 */
#include "http/get.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "local_server.h"
#include "test_certificates.h"
#include "test_support/files.h"
#include "test_support/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using http_test::LocalServer;

// Sets (or unsets, with nullopt) environment variables for one scope.
// NOLINTBEGIN(concurrency-mt-unsafe): the servers' threads never read the environment
class ScopedEnv {
 public:
  // Names must be distinct within one list: a repeated name would save the value just set here as
  // the old one.
  ScopedEnv(std::initializer_list<std::pair<std::string, std::optional<std::string>>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      // Copied before the change below, because setenv and unsetenv may invalidate the pointer
      // that getenv returned.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        // A variable that did not exist is removed again, since an empty value is not the same as
        // none.
        unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};
// NOLINTEND(concurrency-mt-unsafe)

// Records the head of every request and answers each with a fixed text.
struct RecordingServer {
  explicit RecordingServer(std::string response = "HTTP/1.1 204 No Content\r\n\r\n")
      : server([this, response = std::move(response)](int fd) {
          // The head is stored before the answer goes out, so a client that has its answer can
          // rely on requests() holding its request.
          std::string head = http_test::read_request_head(fd);
          {
            std::lock_guard lock(mutex);
            heads.push_back(head);
          }
          http_test::send_all(fd, response);
        }) {}
  // Returns a copy made under the lock, as a server thread may still be adding heads.
  std::vector<std::string> requests() {
    std::lock_guard lock(mutex);
    return heads;
  }
  std::mutex mutex;
  std::vector<std::string> heads;
  LocalServer server;  // last: its threads use the members above
};

// The -1 matches no HTTP status, so the caller's own comparison fails as well and shows which
// request it was.
long status_of(const http::Outcome& outcome) {
  if (const auto* status = std::get_if<http::Status>(&outcome)) return status->code;
  const auto& failure = std::get<http::Failure>(outcome);
  ADD_FAILURE() << "failed (" << http::to_string(failure.kind) << "): " << failure.detail;
  return -1;
}

// An empty result equals no FailureKind, so a caller's comparison fails too instead of passing by
// chance.
std::optional<http::FailureKind> failure_of(const http::Outcome& outcome) {
  if (const auto* failure = std::get_if<http::Failure>(&outcome)) return failure->kind;
  ADD_FAILURE() << "unexpected status " << std::get<http::Status>(outcome).code;
  return std::nullopt;
}

// Collects the names as a set, so order and repeats do not matter but spelling and case do.
// getline strips only the newline, which is why the blank line that ends the head reads as a lone
// carriage return.
std::set<std::string> header_names(const std::string& head) {
  std::set<std::string> names;
  std::istringstream lines(head);
  std::string line;
  std::getline(lines, line);  // request line
  while (std::getline(lines, line) && line != "\r") {
    names.insert(line.substr(0, line.find(':')));
  }
  return names;
}

// Each answer, whatever its code, carries a Location that points at a second server. That server's
// connection count must still be 0 at the end, which shows that no redirect was followed.
TEST(HttpGet, StatusesComeBackAsTheyAreAndRedirectsAreNotFollowed) {
  RecordingServer target;
  const std::string location = target.server.url("/followed");
  for (int code : {200, 204, 301, 302, 303, 307, 308, 399, 404, 500}) {
    SCOPED_TRACE(code);
    std::string response = "HTTP/1.1 " + std::to_string(code) + " Whatever\r\n";
    response += "Location: " + location + "\r\n";
    // A 204 has no body by definition, so its head ends right after Location, without a length.
    if (code != 204) response += "Content-Length: 5\r\n\r\nhello";
    if (code == 204) response += "\r\n";
    RecordingServer server(response);

    EXPECT_EQ(status_of(http::get(server.server.url("/auth/desktop"), 5s)), code);

    const auto requests = server.requests();
    // Must be an ASSERT: the lines below index the first request and need it to exist.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("GET /auth/desktop HTTP/1.1\r\n", 0), 0u) << requests[0];
    // Nothing of the program's own: only what libcurl itself sends.
    EXPECT_EQ(header_names(requests[0]), (std::set<std::string>{"Host", "Accept"})) << requests[0];
  }
  EXPECT_EQ(target.server.connections(), 0);
}

// Both heads leave the server in one piece, and the outcome has to be the final 302, not the 100
// before it.
TEST(HttpGet, InterimResponsesAreSkipped) {
  RecordingServer server(
      "HTTP/1.1 100 Continue\r\n\r\n"
      "HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(status_of(http::get(server.server.url(), 5s)), 302);
}

TEST(HttpGet, TheBodyIsNeverRead) {
  // A body that never ends: reading it would run into the time limit.
  std::atomic<bool> body_started{false};
  LocalServer server([&](int fd) {
    http_test::read_request_head(fd);
    if (!http_test::send_all(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) return;
    body_started = true;
    // Chunk sizes are written in hexadecimal: 1000 announces 0x1000, that is 4096 bytes.
    const std::string chunk = "1000\r\n" + std::string(0x1000, 'x') + "\r\n";
    // Runs until sending fails because the client has closed. A client that kept reading would
    // keep this thread busy, and the server's destructor waits for it.
    while (http_test::send_all(fd, chunk)) {
    }
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(status_of(http::get(server.url(), 3s)), 200);
  // Below the 3s limit given to get, so a call that sat out its limit fails here whatever it
  // returned.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST(HttpGet, AServerThatNeverAnswersEndsAtTheLimit) {
  LocalServer server([](int fd) {
    char buffer[512];
    // Takes in the request without answering; recv returns 0 or an error once the client gives up
    // and closes.
    while (recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(failure_of(http::get(server.url(), 1s)), http::FailureKind::Timeout);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // The lower bound shows that get really waited, with 50ms to spare for timers that fire slightly
  // early.
  EXPECT_GE(elapsed, 950ms);
  EXPECT_LT(elapsed, 3s);
  // A single connection means the request was not tried again after the timeout.
  EXPECT_EQ(server.connections(), 1);
}

TEST(HttpGet, NothingListeningIsAConnectFailure) {
  const std::string url = "http://127.0.0.1:" + std::to_string(http_test::unused_port()) + "/";
  EXPECT_EQ(failure_of(http::get(url, 5s)), http::FailureKind::Connect);
}

TEST(HttpGet, OnlyHttpAndHttpsAreSpoken) {
  RecordingServer server;
  const std::string authority = "127.0.0.1:" + std::to_string(server.server.port());
  // The first three URLs lead to a server that is up and would answer, so a refusal can only come
  // from the scheme. The count of 0 connections below shows that none of them was even dialled.
  for (const std::string& url :
       {"ftp://" + authority + "/", "gopher://" + authority + "/", "dict://" + authority + "/",
        std::string("file:///etc/hostname")}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(failure_of(http::get(url, 2s)), http::FailureKind::Other);
  }
  EXPECT_EQ(server.server.connections(), 0);
}

// Loading the built-in roots takes seconds under the sanitizers; the servers answer at once anyway.
constexpr auto kTlsLimit = 30s;

// Serves TLS connections with the given context; counts the requests that arrived over them.
struct TlsServer {
  // The context is borrowed and used again for each connection, so it must outlive this server.
  explicit TlsServer(SSL_CTX* ctx)
      : server([this, ctx](int fd) {
          SSL* ssl = SSL_new(ctx);
          SSL_set_fd(ssl, fd);
          if (SSL_accept(ssl) == 1) {
            char buffer[4096];
            std::string head;
            while (head.find("\r\n\r\n") == std::string::npos) {
              const int n = SSL_read(ssl, buffer, sizeof buffer);
              if (n <= 0) break;
              head.append(buffer, static_cast<size_t>(n));
            }
            // A client that leaves after the handshake without sending anything is not counted, so
            // requests tells apart a refused server from one that was talked to.
            if (head.empty()) {
              SSL_free(ssl);
              return;
            }
            ++requests;
            const std::string_view response = "HTTP/1.1 307 Temporary\r\nContent-Length: 0\r\n\r\n";
            SSL_write(ssl, response.data(), static_cast<int>(response.size()));
            SSL_shutdown(ssl);
          }
          SSL_free(ssl);
        }) {}
  std::string url() const { return "https://127.0.0.1:" + std::to_string(server.port()) + "/"; }
  std::atomic<int> requests{0};
  // Declared after requests so that it is destroyed first: its destructor joins the threads that
  // increment the counter.
  LocalServer server;
};

// Each test gets an authority and folder of its own. The order of the members matters, as ca_file_
// is built from folder_.
class HttpGetTls : public ::testing::Test {
 protected:
  void SetUp() override { test_support::write_file(ca_file_, authority_.ca_pem); }

  http_test::TestAuthority authority_ = http_test::make_test_authority();
  test_support::TempFolder folder_{"quenlodar-test-ca"};
  std::filesystem::path ca_file_ = folder_.path() / "ca.pem";
};

TEST_F(HttpGetTls, AnAuthorityThatOnlyTheSystemTrustsIsRefused) {
  TlsServer server(authority_.server.get());
  const std::string dir = ca_file_.parent_path().string();
  // These variables name extra certificates for OpenSSL and curl, so the test authority looks like
  // one the system trusts. The get below passes no certificates of its own and must still refuse
  // the server.
  ScopedEnv env{{"SSL_CERT_FILE", ca_file_.string()},
                {"SSL_CERT_DIR", dir},
                {"CURL_CA_BUNDLE", ca_file_.string()}};
  EXPECT_EQ(failure_of(http::get(server.url(), kTlsLimit)), http::FailureKind::Tls);
  EXPECT_EQ(server.requests, 0);
}

TEST_F(HttpGetTls, ATrustedAuthorityGivesTheStatus) {
  // The same server, with its authority as the trusted set: the refusal above is about trust alone.
  TlsServer server(authority_.server.get());
  EXPECT_EQ(status_of(http::get(server.url(), kTlsLimit, authority_.ca_pem)), 307);
  EXPECT_EQ(server.requests, 1);
}

// This certificate comes from the trusted authority but names only other.invalid, so nothing
// except the name check can turn it down.
TEST_F(HttpGetTls, TheHostNameIsVerified) {
  TlsServer server(authority_.other_name.get());
  EXPECT_EQ(failure_of(http::get(server.url(), kTlsLimit, authority_.ca_pem)),
            http::FailureKind::Tls);
  EXPECT_EQ(server.requests, 0);
}

TEST_F(HttpGetTls, ProxyVariablesOfTheEnvironmentAreIgnored) {
  RecordingServer proxy("HTTP/1.1 200 Connection established\r\n\r\n");
  RecordingServer target;
  TlsServer tls_target(authority_.server.get());
  const std::string proxy_url = proxy.server.url();
  ScopedEnv env{{"http_proxy", proxy_url},  {"HTTP_PROXY", proxy_url}, {"https_proxy", proxy_url},
                {"HTTPS_PROXY", proxy_url}, {"all_proxy", proxy_url},  {"ALL_PROXY", proxy_url},
                {"no_proxy", std::nullopt}, {"NO_PROXY", std::nullopt}};

  EXPECT_EQ(status_of(http::get(target.server.url(), kTlsLimit)), 204);
  EXPECT_EQ(status_of(http::get(tls_target.url(), kTlsLimit, authority_.ca_pem)), 307);
  EXPECT_EQ(proxy.server.connections(), 0);
  EXPECT_EQ(target.server.connections(), 1);
}

}  // namespace
