#pragma once
// Pages that the test server hands to the window. Their script runs once the page has loaded;
// `follow(address)` clicks a link to the address, and leaving the page is announced to the server
// with a beacon to "/left".

#include <string>

namespace integration {

inline std::string server_page(const std::string& script) {
  return "<!doctype html><html><head><meta charset=\"utf-8\"><title>Server page</title></head>"
         "<body><a id=\"link\" href=\"#\">link</a><script>\n"
         "addEventListener('pagehide', () => navigator.sendBeacon('/left'));\n"
         "function follow(address) {\n"
         "  const link = document.getElementById('link');\n"
         "  link.href = address;\n"
         "  link.click();\n"
         "}\n"
         "addEventListener('load', () => {\n" +
         script + "\n});\n</script></body></html>";
}

}  // namespace integration
