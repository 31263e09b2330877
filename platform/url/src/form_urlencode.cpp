#include "percent_encoding.h"
#include "whatwg/url.h"

namespace whatwg {

// The application/x-www-form-urlencoded byte serializer: ASCII alphanumerics and "*-._" stay,
// a space becomes '+', every other byte is percent-encoded.
std::string form_urlencode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 3);
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == ' ') {
      out.push_back('+');
    } else if (detail::is_ascii_alphanumeric(b) || b == '*' || b == '-' || b == '.' || b == '_') {
      out.push_back(static_cast<char>(b));
    } else {
      detail::percent_encode_byte(out, b);
    }
  }
  return out;
}

}  // namespace whatwg
