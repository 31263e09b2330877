#include "trellis/plugins/opener.h"

#include "trellis/glib_holders.h"

#include <glib.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace trellis {
namespace {

struct Opener {
  const char* program;
  const char* subcommand;  // put before the URL, or null
};

// In the order the desktops are tried.
constexpr std::array<Opener, 5> kOpeners = {{
    {"xdg-open", nullptr},
    {"gio", "open"},
    {"gnome-open", nullptr},
    {"kde-open", nullptr},
    {"wslview", nullptr},
}};

Status refusal_of(std::string_view url_text) {
  if (url_text.empty()) return Error{"there is no URL to open"};
  if (url_text.front() == '-') return Error{"a URL cannot begin with '-'"};
  if (url_text.find('\0') != std::string_view::npos) return Error{"a URL cannot hold a NUL byte"};
  return {};
}

}  // namespace

Status open_url(std::string_view url_text) {
  if (Status refusal = refusal_of(url_text); !refusal) return refusal;
  const std::string url(url_text);

  std::string last_error;
  for (const Opener& opener : kOpeners) {
    glib::OwnedChars path(g_find_program_in_path(opener.program));
    if (!path) continue;
    std::vector<gchar*> argv = {path.get()};
    if (opener.subcommand != nullptr) argv.push_back(const_cast<gchar*>(opener.subcommand));
    argv.push_back(const_cast<gchar*>(url.c_str()));
    argv.push_back(nullptr);

    // Without G_SPAWN_DO_NOT_REAP_CHILD, GLib starts the opener through an intermediate child that
    // it reaps at once, so the opener belongs to init and nothing here waits for it.
    glib::OwnedError error;
    const bool started = g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_STDIN_FROM_DEV_NULL,
                                       nullptr, nullptr, nullptr, error.out());
    if (started) return {};
    last_error = std::string(opener.program) + ": " + (error ? error->message : "unknown error");
  }
  if (last_error.empty()) {
    return Error{"no desktop opener (xdg-open, gio, gnome-open, kde-open, wslview) is on PATH"};
  }
  return Error{"no desktop opener could be started (" + last_error + ")"};
}

}  // namespace trellis
