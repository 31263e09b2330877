/*
 * Accepts loopback connections on one thread and runs the handler for each on a thread of its own,
 * closing the descriptor when the handler returns. The socket listens before the constructor
 * returns, so a client can connect at once. An eventfd wakes the accept loop for shutdown. Failed
 * setup calls abort the process.
 */
#include "local_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace http_test {
namespace {

[[noreturn]] void fail(const char* what) {
  std::perror(what);
  std::abort();
}

// The port is left at 0 in the bind, so the kernel picks a free one, and getsockname reads back
// which.
int listen_on_loopback(std::uint16_t* port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) fail("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) fail("bind");
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) fail("getsockname");
  *port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

LocalServer::LocalServer(Handler handler) : handler_(std::move(handler)) {
  // TLS writes go through write(2), which raises SIGPIPE when a client has hung up.
  signal(SIGPIPE, SIG_IGN);
  listen_fd_ = listen_on_loopback(&port_);
  if (listen(listen_fd_, 64) != 0) fail("listen");
  stop_fd_ = eventfd(0, EFD_CLOEXEC);
  if (stop_fd_ < 0) fail("eventfd");
  acceptor_ = std::thread([this] { accept_loop(); });
}

// The order matters: with the acceptor joined, no worker can be added while the others are joined,
// and the descriptors it polls are closed last. A handler that never returns would block here.
LocalServer::~LocalServer() {
  const std::uint64_t one = 1;
  if (write(stop_fd_, &one, sizeof one) != sizeof one) fail("write eventfd");
  acceptor_.join();
  for (auto& worker : workers_) worker.join();
  close(listen_fd_);
  close(stop_fd_);
}

std::string LocalServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LocalServer::accept_loop() {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    // Checked before the listener, so connections still waiting at shutdown are not accepted.
    if (fds[1].revents != 0) return;
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++connections_;
    std::lock_guard lock(workers_mutex_);
    workers_.emplace_back([this, fd] {
      handler_(fd);
      close(fd);
    });
  }
}

// May return bytes beyond the header block, or an incomplete or empty head if the peer stops
// early.
std::string read_request_head(int fd) {
  std::string text;
  char buffer[4096];
  while (text.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

bool send_all(int fd, std::string_view text) {
  while (!text.empty()) {
    // send may take only part of the text; the loop goes on with the rest.
    const ssize_t n = send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::uint16_t unused_port() {
  std::uint16_t port = 0;
  const int fd = listen_on_loopback(&port);
  close(fd);  // bound but never listening, and now closed: connections are refused
  return port;
}

}  // namespace http_test
