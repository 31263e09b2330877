#pragma once
// A TCP server on 127.0.0.1 for the HTTP client's tests: one thread a connection, each handed to a
// handler, and a count of the connections it accepted.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace http_test {

class LocalServer {
 public:
  using Handler = std::function<void(int fd)>;

  explicit LocalServer(Handler handler);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  std::uint16_t port() const { return port_; }
  std::string url(const std::string& path = "/") const;
  int connections() const { return connections_.load(); }

 private:
  void accept_loop();

  Handler handler_;
  int listen_fd_ = -1;
  int stop_fd_ = -1;  // eventfd that ends the accept loop
  std::uint16_t port_ = 0;
  std::atomic<int> connections_{0};
  std::thread acceptor_;
  std::mutex workers_mutex_;
  std::vector<std::thread> workers_;
};

// Reads up to the end of the request's header block (or until the peer stops sending).
std::string read_request_head(int fd);
// Writes all of text; false once the peer has gone.
bool send_all(int fd, std::string_view text);
// A port on 127.0.0.1 on which nothing listens.
std::uint16_t unused_port();

}  // namespace http_test
