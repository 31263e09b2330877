# Writes OUTPUT: a C++ source whose builtin_root_certificates() returns the PEM files of CERT_DIR
# (*.crt, in name order) concatenated, each ending in a newline.
file(GLOB files "${CERT_DIR}/*.crt")
list(SORT files)
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "no root certificates (*.crt) in ${CERT_DIR}")
endif()

set(body "")
foreach(file IN LISTS files)
  file(READ "${file}" pem)
  if(NOT pem MATCHES "-----BEGIN CERTIFICATE-----")
    message(FATAL_ERROR "${file} is not a PEM certificate")
  endif()
  if(pem MATCHES "\\)pem\"")
    message(FATAL_ERROR "${file} contains the literal's closing delimiter")
  endif()
  if(NOT pem MATCHES "\n$")
    string(APPEND pem "\n")
  endif()
  get_filename_component(name "${file}" NAME)
  string(APPEND body "    // ${name}\n    R\"pem(${pem})pem\"\n")
endforeach()

set(source "// Generated at build time from ${CERT_DIR} (${count} certificates). Do not edit.
#include \"http/root_certificates.h\"

namespace http {
namespace {

constexpr char kRootCertificatesPem[] =
${body}    \"\";

}  // namespace

std::string_view builtin_root_certificates() {
  return {kRootCertificatesPem, sizeof kRootCertificatesPem - 1};
}

}  // namespace http
")

file(WRITE "${OUTPUT}" "${source}")
