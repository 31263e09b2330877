/*
 * Decodes the PEM text built into the program and checks that it is complete: the certificates
 * must match the build's file count and the number of BEGIN and END markers. Each one must also be
 * a self-issued authority.
 */
#include "http/root_certificates.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <string>

namespace {

struct BioDeleter {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct CertDeleter {
  void operator()(X509* cert) const { X509_free(cert); }
};

// The search resumes after each match, so needle must not be empty or it would never advance.
size_t count_of(std::string_view text, std::string_view needle) {
  size_t count = 0;
  for (size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

// Gives an empty string if there is no common name, as the buffer starts zeroed.
std::string common_name(X509* cert) {
  char name[256] = {};
  X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, name, sizeof name);
  return name;
}

TEST(RootCertificates, EveryFileOfTheBuildMachineIsEmbeddedAndDecodes) {
  const std::string_view pem = http::builtin_root_certificates();
  // The BIO reads pem's memory in place, so that text has to outlive it.
  std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  ASSERT_TRUE(bio);

  size_t decoded = 0;
  bool has_isrg_root_x1 = false;
  // A null result means the end or a block that does not decode. A broken certificate therefore
  // stops the loop early, and the counts below reveal it.
  while (X509* raw = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    std::unique_ptr<X509, CertDeleter> cert(raw);
    ++decoded;
    // Roots only: each one is a certification authority that signed itself.
    EXPECT_NE(X509_check_ca(cert.get()), 0) << common_name(cert.get());
    EXPECT_EQ(X509_NAME_cmp(X509_get_subject_name(cert.get()), X509_get_issuer_name(cert.get())), 0)
        << common_name(cert.get());
    has_isrg_root_x1 = has_isrg_root_x1 || common_name(cert.get()) == "ISRG Root X1";
  }
  EXPECT_EQ(decoded, static_cast<size_t>(QUENLODAR_ROOT_CERT_FILE_COUNT));
  EXPECT_EQ(count_of(pem, "-----BEGIN CERTIFICATE-----"), decoded);
  EXPECT_EQ(count_of(pem, "-----END CERTIFICATE-----"), decoded);
  EXPECT_TRUE(has_isrg_root_x1);
}

}  // namespace
