#pragma once
// A libsoup server on the loopback address with a random port. It records every request (path and
// query, with the time it arrived) and answers each path as the test configured it.

#include <libsoup/soup.h>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "loop_thread.h"

namespace integration {

using Clock = std::chrono::steady_clock;

struct Answer {
  unsigned status = 200;
  std::string body = "<!doctype html><title>Server page</title>";
  std::string content_type = "text/html; charset=utf-8";
  std::string location;  // a Location header when not empty
  bool hold = false;     // keep the request waiting until release_held()
};

inline Answer page(std::string body) {
  Answer answer;
  answer.body = std::move(body);
  return answer;
}

inline Answer with_status(unsigned status) {
  Answer answer;
  answer.status = status;
  return answer;
}

inline Answer held() {
  Answer answer;
  answer.hold = true;
  return answer;
}

struct Request {
  std::string method;
  std::string target;  // the path, then '?' and the query when there is one
  Clock::time_point at;
  std::string user_agent;     // "" when the request carried none
  std::string authorization;  // "" when the request carried none
};

class TestServer {
 public:
  // Listens on 127.0.0.1 (and ::1 where the system has it) on the given port, or a free one.
  explicit TestServer(int port = 0);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  int port() const { return port_; }
  std::string origin() const;  // http://127.0.0.1:PORT

  // The answer for one path (without query); paths without an answer get an empty 200 page.
  void answer(const std::string& path, Answer answer);
  // Answers every held request as configured.
  void release_held();
  // Closes the listening sockets and every connection: afterwards nothing listens on the port.
  void stop();

  std::vector<Request> requests() const;
  // The targets in order of arrival; the browser's own favicon requests are left out.
  std::vector<std::string> targets() const;
  // Requests of a path with any query; a path with a query of its own must match whole.
  std::size_t count(const std::string& path) const;
  std::optional<Request> first(const std::string& path) const;
  bool wait_for(const std::string& path, std::chrono::milliseconds limit,
                std::size_t times = 1) const;

 private:
  static void on_request(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                         gpointer self);
  void handle(SoupServerMessage* message, const char* path);
  static void respond(SoupServerMessage* message, const Answer& answer);

  LoopThread loop_;
  SoupServer* server_ = nullptr;  // used on the loop's thread only
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::vector<Request> requests_;
  std::vector<std::pair<SoupServerMessage*, Answer>> held_;  // loop's thread only
};

}  // namespace integration
