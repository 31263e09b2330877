#pragma once
// Pages that the test server hands to the window. Their script runs once the page has loaded;
// `follow(address)` clicks a link to the address by script, and leaving the page is announced to
// the server with a beacon to "/left".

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

// A script for server_page: the page's link, to the address, covers the window for a person's
// click; the page tells the server at "/clickable" once it does.
inline std::string link_covering_the_window(const std::string& address) {
  return "const link = document.getElementById('link');\n"
         "link.href = '" +
         address +
         "';\n"
         "link.style = 'position: fixed; inset: 0';\n"
         "fetch('/clickable', {cache: 'no-store'});";
}

// A script for server_page: a person's click anywhere in the window runs `on_click` instead of
// following the link; the page tells the server at "/clickable" once it is ready.
inline std::string on_a_click(const std::string& on_click) {
  return "const link = document.getElementById('link');\n"
         "link.style = 'position: fixed; inset: 0';\n"
         "link.addEventListener('click', (event) => {\n"
         "  event.preventDefault();\n  " +
         on_click +
         "\n});\n"
         "fetch('/clickable', {cache: 'no-store'});";
}

}  // namespace integration
