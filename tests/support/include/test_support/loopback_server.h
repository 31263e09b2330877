/*
 * Answers HTTP requests from a table of routes and counts them by path. The constructor starts
 * listening and stores the port, which the URL builders then use. Requests are answered only while
 * the main context runs, so a test has to spin it.
 */
#pragma once
// A libsoup server on 127.0.0.1 on the main context, serving fixed routes and counting hits.

#include <libsoup/soup.h>

#include <map>
#include <string>

namespace test_support {

struct Route {
  std::string content_type;
  std::string body;
  std::map<std::string, std::string> headers;
};

class LoopbackServer {
 public:
  explicit LoopbackServer(std::map<std::string, Route> routes);
  ~LoopbackServer();
  // The running server holds this object's address as its handler data, so the object must stay
  // where it was built.
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::string url(const std::string& path) const;
  std::string url_on(const std::string& host, const std::string& path) const;
  int hits(const std::string& path) const;

 private:
  static void handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                     gpointer self);
  std::map<std::string, Route> routes_;
  std::map<std::string, int> hits_;
  SoupServer* server_ = nullptr;
  unsigned port_ = 0;
};

}  // namespace test_support
