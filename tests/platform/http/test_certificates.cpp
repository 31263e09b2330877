/*
 * Builds a self-signed root and two server certificates signed by it, all in memory, and wraps
 * each server certificate in a TLS context. make_certificate chooses the extensions by whether an
 * issuer is given. The local keys and certificates are freed on return, while the contexts keep
 * references of their own. A checked OpenSSL call that fails aborts the process.
 */
#include "test_certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>

namespace http_test {
namespace {

struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertDeleter {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct BioDeleter {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Cert = std::unique_ptr<X509, CertDeleter>;
using Bio = std::unique_ptr<BIO, BioDeleter>;

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "test certificates: %s failed\n", what);
    std::abort();
  }
}

// The context supplies the two certificates for values that are computed: "hash" is taken from the
// subject's key, "keyid" from the issuer's identifier. X509_add_ext stores a copy, so the
// extension is freed here.
void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  check(extension != nullptr, "X509V3_EXT_conf_nid");
  check(X509_add_ext(cert, extension, -1) == 1, "X509_add_ext");
  X509_EXTENSION_free(extension);
}

// issuer/issuer_key null: self-signed.
Cert make_certificate(EVP_PKEY* key, const char* common_name, long serial, X509* issuer,
                      EVP_PKEY* issuer_key, const char* alt_names = nullptr) {
  Cert cert(X509_new());
  check(cert != nullptr, "X509_new");
  // Versions count from zero, so 2 means X.509 v3, the version that has extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Valid from an hour ago until seven days from now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
  check(X509_set_pubkey(cert.get(), key) == 1, "X509_set_pubkey");
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Quenlodar tests"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  X509* signer = issuer != nullptr ? issuer : cert.get();
  // For a root the signer is the certificate itself, so its subject has to be filled in before it
  // is copied here as the issuer.
  check(X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)) == 1, "issuer name");
  // Needs the public key set above. On the root, this identifier is what the keyid of the
  // certificates it signs refers to.
  add_extension(cert.get(), signer, NID_subject_key_identifier, "hash");
  if (issuer == nullptr) {
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    add_extension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    // alt_names may be left out only for a self-signed certificate; with an issuer it has to be
    // given.
    add_extension(cert.get(), signer, NID_subject_alt_name, alt_names);
  }
  // Signing comes last because the signature covers all that was set before. X509_sign returns the
  // signature's length, hence the test for more than 0.
  check(X509_sign(cert.get(), issuer_key != nullptr ? issuer_key : key, EVP_sha256()) > 0,
        "X509_sign");
  return cert;
}

std::string to_pem(X509* cert) {
  Bio bio(BIO_new(BIO_s_mem()));
  check(bio && PEM_write_bio_X509(bio.get(), cert) == 1, "PEM_write_bio_X509");
  char* data = nullptr;
  // data points into the BIO's own buffer, so the string has to copy it before bio is freed.
  const long length = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(length));
}

SslCtx server_context(X509* cert, EVP_PKEY* key) {
  SslCtx ctx(SSL_CTX_new(TLS_server_method()));
  check(ctx != nullptr, "SSL_CTX_new");
  check(SSL_CTX_use_certificate(ctx.get(), cert) == 1, "SSL_CTX_use_certificate");
  // Set after the certificate, so OpenSSL also checks that the two belong together.
  check(SSL_CTX_use_PrivateKey(ctx.get(), key) == 1, "SSL_CTX_use_PrivateKey");
  return ctx;
}

}  // namespace

TestAuthority make_test_authority() {
  Key ca_key(EVP_EC_gen("P-256"));
  Key server_key(EVP_EC_gen("P-256"));
  check(ca_key && server_key, "EVP_EC_gen");
  Cert ca = make_certificate(ca_key.get(), "Quenlodar Test Root", 1, nullptr, nullptr);
  // The address is listed as an IP entry because clients do not match an address against DNS
  // entries.
  Cert leaf = make_certificate(server_key.get(), "127.0.0.1", 2, ca.get(), ca_key.get(),
                               "IP:127.0.0.1,DNS:localhost");
  // Same key and issuer as leaf, so a client that accepts one and refuses the other is objecting
  // to the name.
  Cert other = make_certificate(server_key.get(), "other.invalid", 3, ca.get(), ca_key.get(),
                                "DNS:other.invalid");
  return {to_pem(ca.get()), server_context(leaf.get(), server_key.get()),
          server_context(other.get(), server_key.get())};
}

}  // namespace http_test
