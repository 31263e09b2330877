#pragma once
// A private certificate authority made at test time and a server certificate for 127.0.0.1 that it
// signs, with a TLS server context that serves it.

#include <openssl/ssl.h>

#include <memory>
#include <string>

namespace http_test {

struct SslCtxDeleter {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
using SslCtx = std::unique_ptr<SSL_CTX, SslCtxDeleter>;

struct TestAuthority {
  std::string ca_pem;  // the authority's certificate
  SslCtx server;       // serves a certificate for 127.0.0.1 and localhost signed by it
  SslCtx other_name;   // serves a certificate signed by it for another host only
};

TestAuthority make_test_authority();

}  // namespace http_test
