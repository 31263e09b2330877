#pragma once
// One HTTP GET that reports only the response's status. Redirects are not followed (a 3xx answer is
// itself the result), the response body is never read, no proxy is used whatever the environment
// says, and https servers are verified against the root certificates built into the program.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace http {

// The final response's status code, 1xx interim answers skipped.
struct Status {
  long code = 0;
};

enum class FailureKind : std::uint8_t { Connect, Resolve, Tls, Timeout, Other };

struct Failure {
  FailureKind kind = FailureKind::Other;
  std::string detail;  // libcurl's description, for diagnostics only
};

using Outcome = std::variant<Status, Failure>;

// Headers the caller adds to the request; an empty text adds none.
struct RequestHeaders {
  std::string_view user_agent;
};

// Sends one GET without headers of its own beyond libcurl's defaults (which send no user-agent)
// and the caller's, and waits until the response's status line and headers are in. The time limit
// covers the whole request from its start, name lookup and TLS handshake included. Only http and
// https URLs are accepted (others fail as Other). Safe to call from any thread; every call uses a
// connection of its own.
Outcome get(std::string_view url, std::chrono::milliseconds time_limit,
            const RequestHeaders& headers = {});

// The same, trusting only the PEM certificates given instead of the built-in set.
Outcome get(std::string_view url, std::chrono::milliseconds time_limit,
            std::string_view trusted_roots_pem, const RequestHeaders& headers = {});

std::string_view to_string(FailureKind kind);

}  // namespace http
