#pragma once
// Opens a URL with the desktop's default handler for its scheme (the browser for web addresses,
// the mail program for mailto: ...) through the first desktop opener found on PATH: xdg-open,
// gio open, gnome-open, kde-open, wslview.

#include <string_view>

#include "trellis/result.h"

namespace trellis {

// Starts the opener with the URL as its one argument, without a shell and without waiting for it
// (the opener is not this process's child, so it leaves no zombie behind). When an opener on PATH
// cannot be started the next one is tried. Refused before anything is started: an empty text, a
// text that begins with '-' (no URL does, and an opener would read it as an option) and a text
// holding a NUL byte. On failure, the error says why no opener was started.
Status open_url(std::string_view url_text);

}  // namespace trellis
