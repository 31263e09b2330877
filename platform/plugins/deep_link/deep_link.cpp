/*
 * Finds deep links on command lines and registers the program as the handler of a URL scheme. A
 * link counts only if its scheme is among the configured ones; the latest is kept in mutex-guarded
 * state, and one that arrives through handle_cli is also emitted as an event. Registration writes
 * a desktop entry first and then queues the desktop tools that make the system take notice of it.
 */
#include "trellis/deep_link.h"

#include <glib.h>

#include <algorithm>
#include <system_error>

#include "desktop_entry.h"
#include "desktop_tools.h"
#include "trellis/atomic_file.h"
#include "trellis/regular_file.h"

namespace trellis {
namespace {

// Changes ASCII letters only, whatever the locale: 'A' (65) becomes 'a' (97), and the bytes of
// multi-byte characters pass through.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  return text;
}

// A URL scheme: an ASCII letter, then letters, digits, '+', '-' and '.'.
bool is_scheme(std::string_view text) {
  if (text.empty() || !g_ascii_isalpha(text.front())) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return g_ascii_isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

}  // namespace

// Takes strings directly in the list or one array deeper, in order: ["a", ["b", "c"]] gives a, b,
// c. Items of other types are skipped, and a missing or mistyped level gives an empty list.
std::vector<std::string> deep_link_schemes(const nlohmann::json& settings) {
  std::vector<std::string> schemes;
  if (!settings.is_object() || !settings.contains("desktop")) return schemes;
  const auto& desktop = settings.at("desktop");
  if (!desktop.is_object() || !desktop.contains("schemes")) return schemes;
  const auto& list = desktop.at("schemes");
  if (!list.is_array()) return schemes;
  for (const auto& item : list) {
    if (item.is_string()) {
      schemes.push_back(item.get<std::string>());
    } else if (item.is_array()) {
      for (const auto& inner : item) {
        if (inner.is_string()) schemes.push_back(inner.get<std::string>());
      }
    }
  }
  return schemes;
}

std::optional<whatwg::Url> link_of_command_line(const std::vector<std::string>& argv,
                                                const std::vector<std::string>& schemes) {
  // The program plus exactly one argument, which is how the entry's "%u" passes a link; with
  // further arguments nothing is taken as a link.
  if (argv.size() != 2) return std::nullopt;
  auto url = whatwg::parse(argv[1]);
  if (!url) return std::nullopt;
  for (const auto& scheme : schemes) {
    // A parsed URL has its scheme in lower case already, so only the configured spelling needs
    // lowering.
    if (lower(scheme) == url->scheme()) return url;
  }
  return std::nullopt;
}

DeepLink::DeepLink(App app, std::vector<std::string> schemes, std::optional<whatwg::Url> start_link)
    : app_(std::move(app)),
      schemes_(std::move(schemes)),
      current_(std::make_shared<Current>()),
      tools_(deep_link::DesktopTools::create()) {
  current_->link = std::move(start_link);
}

// Holds one link at most, since each new one replaces the last; nullopt means that none has
// arrived.
std::optional<std::vector<whatwg::Url>> DeepLink::current_links() const {
  std::lock_guard lock(current_->mutex);
  if (!current_->link) return std::nullopt;
  return std::vector<whatwg::Url>{*current_->link};
}

void DeepLink::handle_cli(const std::vector<std::string>& argv) const {
  auto link = link_of_command_line(argv, schemes_);
  if (!link) return;
  {
    // The link is stored before the event goes out, and the lock ends with this block, so a
    // listener that calls current_links() during the emit finds the new link and does not block on
    // the mutex.
    std::lock_guard lock(current_->mutex);
    current_->link = link;
  }
  (void)app_.emit(kDeepLinkEvent, nlohmann::json::array({link->href()}));
}

Status DeepLink::register_scheme(std::string_view scheme) const {
  // Also keeps ';' and line breaks out of the MIME type built below, where they would split the
  // MimeType list or the entry.
  if (!is_scheme(scheme)) return Error{"\"" + std::string(scheme) + "\" is not a URL scheme"};
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return Error{"cannot find the program file: " + error.message()};
  const auto data = app_.path().data_dir();
  if (!data) return Error{"no data folder on this system"};
  const auto folder = *data / "applications";
  const std::string entry_name = program.filename().string() + "-handler.desktop";
  const auto entry = folder / entry_name;

  const std::string mime = "x-scheme-handler/" + lower(std::string(scheme));
  // A run killed while it wrote the entry left its temporary file.
  remove_stale_temporaries(entry);
  // Anything but a regular file of a sensible size (a FIFO would hang the start, a link to
  // /dev/zero would never end) counts as no entry, and the new entry takes its place.
  const auto existing = read_regular_file(entry, deep_link::kMaxDesktopEntrySize);
  // Types from the earlier entry are carried over, so registering a second scheme does not drop
  // the first.
  auto mime_types = existing ? deep_link::mime_types_of(*existing) : std::vector<std::string>{};
  if (std::find(mime_types.begin(), mime_types.end(), mime) == mime_types.end()) {
    mime_types.push_back(mime);
  }
  const std::string name = app_.config().product_name.value_or(
      app_.package_info().display_name.empty() ? program.filename().string()
                                               : app_.package_info().display_name);
  const std::string text = deep_link::desktop_entry_text(name, program.string(), mime_types);
  // An unchanged entry is not rewritten; when none could be read the comparison is unequal, and
  // the entry is written.
  if (text != existing) {
    if (Status written = write_file_atomically(entry, text); !written) return written;
  }

  // run() returns once the tool is started or queued, so an error here means it was not found or
  // could not start, not that it failed later. The queue runs one tool at a time, so the database
  // update ends before xdg-mime begins.
  if (Status status = tools_->run({"update-desktop-database", folder.string()}); !status) {
    return status;
  }
  return tools_->run({"xdg-mime", "default", entry_name, mime});
}

void DeepLink::wait_for_desktop_tools() const {
  tools_->wait();
}

}  // namespace trellis
