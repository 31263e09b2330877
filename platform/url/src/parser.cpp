// The basic URL parser, from the scheme start state or, for one component, with a state override.

#include <cstddef>
#include <utility>

#include "code_points.h"
#include "host_parser.h"
#include "percent_encoding.h"
#include "scheme.h"
#include "state_override.h"
#include "whatwg/url.h"

namespace whatwg {

using detail::CodePoints;
using detail::EncodeSet;
using detail::kEof;

namespace {

// Accepts "C:" and "C|" alike; the Path state turns the "|" into ":" when such a segment comes
// first in a file URL.
bool is_windows_drive_letter(std::u32string_view s) {
  return s.size() == 2 && detail::is_ascii_alpha(s[0]) && (s[1] == U':' || s[1] == U'|');
}

// Works on a stored path segment, which is UTF-8, and refuses "C|". The cast keeps a non-ASCII
// byte from turning negative, where char is signed, before the letter test.
bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && detail::is_ascii_alpha(static_cast<unsigned char>(s[0])) && s[1] == ':';
}

// Two code points are not enough: the end or a delimiter must follow them. So "C|" and "C:/x"
// pass, while "C:x" does not.
bool starts_with_windows_drive_letter(std::u32string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char32_t c = s[2];
  return c == U'/' || c == U'\\' || c == U'?' || c == U'#';
}

bool equals_ignoring_ascii_case(std::u32string_view a, std::u32string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (detail::ascii_lowercase(a[i]) != detail::ascii_lowercase(b[i])) return false;
  }
  return true;
}

// The segment tested still holds an escaped dot as it was typed, so "%2E" has to count as "." too.
bool is_single_dot_segment(std::u32string_view s) {
  return s == U"." || equals_ignoring_ascii_case(s, U"%2e");
}

// The four spellings cover each of the two dots being plain or escaped.
bool is_double_dot_segment(std::u32string_view s) {
  return s == U".." || equals_ignoring_ascii_case(s, U".%2e") ||
         equals_ignoring_ascii_case(s, U"%2e.") || equals_ignoring_ascii_case(s, U"%2e%2e");
}

// Strips leading and trailing C0 controls and spaces and removes every tab and newline.
CodePoints preprocess(std::string_view input) {
  const CodePoints decoded = detail::utf8_decode(input);
  // The bounds move inwards and stop where they meet, so input made of spaces alone gives an empty
  // result and end - begin cannot go below zero.
  std::size_t begin = 0;
  std::size_t end = decoded.size();
  while (begin < end && detail::is_c0_control_or_space(decoded[begin])) ++begin;
  while (end > begin && detail::is_c0_control_or_space(decoded[end - 1])) --end;
  CodePoints out;
  out.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    if (!detail::is_ascii_tab_or_newline(decoded[i])) out.push_back(decoded[i]);
  }
  return out;
}

// With a state override the input is only cleared of tabs and newlines.
CodePoints remove_tabs_and_newlines(std::string_view input) {
  CodePoints out = detail::utf8_decode(input);
  std::erase_if(out, detail::is_ascii_tab_or_newline);
  return out;
}

}  // namespace

// A state machine over decoded code points that fills in url_ as it goes. An instance serves a
// single run(), because the result is moved out of url_ and the buffer, flags and pointer are not
// reset. The base may be null; otherwise it is read during the run and must outlive it.
class Parser {
 public:
  Parser(CodePoints input, const Url* base) : input_(std::move(input)), base_(base) {}

  std::optional<Url> run();

  static std::optional<std::string> parse_component(std::string_view input,
                                                    detail::StateOverride state,
                                                    std::string_view scheme);

 private:
  enum class State {
    SchemeStart,
    Scheme,
    NoScheme,
    SpecialRelativeOrAuthority,
    PathOrAuthority,
    Relative,
    RelativeSlash,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    Authority,
    Host,
    Port,
    File,
    FileSlash,
    FileHost,
    PathStart,
    Path,
    OpaquePath,
    Query,
    Fragment,
  };

  // An index outside the input reads as kEof, so states can look one ahead near the end, and the
  // end itself is handled like one more code point.
  char32_t at(std::ptrdiff_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= input_.size()) return kEof;
    return input_[static_cast<std::size_t>(index)];
  }
  bool remaining_starts_with(char32_t c) const { return at(pointer_ + 1) == c; }
  // Includes the current code point. At the end of the input the view is empty; a pointer_ outside
  // the input would make substr throw.
  std::u32string_view from_pointer() const {
    return std::u32string_view(input_).substr(static_cast<std::size_t>(pointer_));
  }
  // Reads url_.scheme_, so a state that inherits its scheme from the base has to copy it before
  // asking.
  bool is_special() const { return detail::is_special_scheme(url_.scheme_); }
  bool base_is_file() const { return base_ != nullptr && base_->scheme_ == "file"; }
  void shorten_path();
  void copy_authority_from_base();

  const CodePoints input_;
  const Url* const base_;
  Url url_;
  // Set by parse_component alone. When present, run() starts in that state, and some states return
  // early or take delimiters as ordinary text.
  std::optional<State> state_override_;
  // Code points gathered for the component being read. States leave it empty for the next one,
  // except when a file host turns out to be a drive letter and Path takes it over.
  CodePoints buffer_;
  // Signed, because a state may step back from index 0 to -1 before the loop advances it again.
  std::ptrdiff_t pointer_ = 0;
  // Tells a later "@" from the first one, and makes a missing host after "@" an error.
  bool at_sign_seen_ = false;
  // While set, a ":" belongs to the bracketed address and does not start the port.
  bool inside_brackets_ = false;
  // Kept across "@" signs, so that once a ":" was seen the rest goes to the password even if
  // another "@" follows.
  bool password_token_seen_ = false;
};

void Parser::shorten_path() {
  auto& path = url_.path_;
  if (url_.scheme_ == "file" && path.size() == 1 && is_normalized_windows_drive_letter(path[0])) {
    return;
  }
  if (!path.empty()) path.pop_back();
}

// Needs a non-null base. Its callers are states that are entered after Scheme or NoScheme has made
// sure of one.
void Parser::copy_authority_from_base() {
  url_.username_ = base_->username_;
  url_.password_ = base_->password_;
  url_.host_ = base_->host_;
  url_.port_ = base_->port_;
}

std::optional<Url> Parser::run() {
  State state = state_override_.value_or(State::SchemeStart);
  const bool override = state_override_.has_value();
  // A pass handles one code point, and pointer_ moves on by one at the bottom. A state that does
  // --pointer_ therefore hands the same code point to the next state, and one that does ++pointer_
  // skips a code point. Failure returns std::nullopt at once and drops what was read so far.
  for (;;) {
    const char32_t c = at(pointer_);
    switch (state) {
      case State::SchemeStart:
        if (detail::is_ascii_alpha(c)) {
          buffer_.push_back(detail::ascii_lowercase(c));
          state = State::Scheme;
        } else {
          state = State::NoScheme;
          --pointer_;
        }
        break;

      case State::Scheme:
        if (detail::is_ascii_alphanumeric(c) || c == U'+' || c == U'-' || c == U'.') {
          buffer_.push_back(detail::ascii_lowercase(c));
        } else if (c == U':') {
          url_.scheme_ = detail::utf8_encode(buffer_);
          buffer_.clear();
          // Tested first because "file" is itself special and would otherwise be sent to the
          // authority states.
          if (url_.scheme_ == "file") {
            state = State::File;
          } else if (is_special() && base_ != nullptr && base_->scheme_ == url_.scheme_) {
            state = State::SpecialRelativeOrAuthority;
          } else if (is_special()) {
            state = State::SpecialAuthoritySlashes;
          } else if (remaining_starts_with(U'/')) {
            state = State::PathOrAuthority;
            ++pointer_;
          } else {
            url_.opaque_path_.emplace();
            state = State::OpaquePath;
          }
        } else {
          // Not a scheme after all: start over from the first code point.
          buffer_.clear();
          state = State::NoScheme;
          // The bottom of the loop adds one, which brings the next pass to index 0.
          pointer_ = -1;
        }
        break;

      case State::NoScheme:
        // A reference without a scheme needs a base. A base with an opaque path has no segments to
        // resolve against, so it accepts nothing but a reference starting with "#".
        if (base_ == nullptr || (base_->has_opaque_path() && c != U'#')) return std::nullopt;
        if (base_->has_opaque_path() && c == U'#') {
          url_.scheme_ = base_->scheme_;
          url_.opaque_path_ = base_->opaque_path_;
          url_.query_ = base_->query_;
          url_.fragment_.emplace();
          state = State::Fragment;
        } else if (base_->scheme_ != "file") {
          state = State::Relative;
          --pointer_;
        } else {
          state = State::File;
          --pointer_;
        }
        break;

      case State::SpecialRelativeOrAuthority:
        if (c == U'/' && remaining_starts_with(U'/')) {
          state = State::SpecialAuthorityIgnoreSlashes;
          ++pointer_;
        } else {
          state = State::Relative;
          --pointer_;
        }
        break;

      case State::PathOrAuthority:
        if (c == U'/') {
          state = State::Authority;
        } else {
          state = State::Path;
          --pointer_;
        }
        break;

      case State::Relative:
        url_.scheme_ = base_->scheme_;
        if (c == U'/' || (is_special() && c == U'\\')) {
          state = State::RelativeSlash;
        } else {
          // The base's parts are copied first and then cut back according to c. At the end of
          // input nothing is cut, so an empty reference yields the base without its fragment.
          copy_authority_from_base();
          url_.path_ = base_->path_;
          url_.query_ = base_->query_;
          if (c == U'?') {
            url_.query_.emplace();
            state = State::Query;
          } else if (c == U'#') {
            url_.fragment_.emplace();
            state = State::Fragment;
          } else if (c != kEof) {
            // A new path drops the base's query and replaces its last segment: "c" against "/a/b"
            // first leaves "/a", then adds "c".
            url_.query_.reset();
            shorten_path();
            state = State::Path;
            --pointer_;
          }
        }
        break;

      case State::RelativeSlash:
        if (is_special() && (c == U'/' || c == U'\\')) {
          state = State::SpecialAuthorityIgnoreSlashes;
        } else if (c == U'/') {
          state = State::Authority;
        } else {
          // The base's path is not copied here, so "/x" replaces it whole and keeps the host and
          // port.
          copy_authority_from_base();
          state = State::Path;
          --pointer_;
        }
        break;

      // Both branches lead to the same state, so a missing "//" is tolerated: "https:h" without a
      // base still has "h" as its host.
      case State::SpecialAuthoritySlashes:
        if (c == U'/' && remaining_starts_with(U'/')) {
          state = State::SpecialAuthorityIgnoreSlashes;
          ++pointer_;
        } else {
          state = State::SpecialAuthorityIgnoreSlashes;
          --pointer_;
        }
        break;

      case State::SpecialAuthorityIgnoreSlashes:
        if (c != U'/' && c != U'\\') {
          state = State::Authority;
          --pointer_;
        }
        break;

      case State::Authority:
        if (c == U'@') {
          // The earlier "@" was part of the credentials after all. For "a@b@h" the user name is
          // "a" after the first "@"; the second one appends "%40b", giving "a%40b".
          if (at_sign_seen_) buffer_.insert(0, U"%40");
          at_sign_seen_ = true;
          for (char32_t code_point : buffer_) {
            // The first ":" is the separator and is dropped; later ones are data. "u:p:q@" gives
            // the user name "u" and the password "p%3Aq".
            if (code_point == U':' && !password_token_seen_) {
              password_token_seen_ = true;
              continue;
            }
            detail::utf8_percent_encode(password_token_seen_ ? url_.password_ : url_.username_,
                                        code_point, EncodeSet::Userinfo);
          }
          buffer_.clear();
        } else if (c == kEof || c == U'/' || c == U'?' || c == U'#' ||
                   (is_special() && c == U'\\')) {
          if (at_sign_seen_ && buffer_.empty()) return std::nullopt;
          pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
          buffer_.clear();
          state = State::Host;
        } else {
          buffer_.push_back(c);
        }
        break;

      case State::Host:
        // A file host has rules of its own: it may be empty, and "localhost" becomes empty. The
        // override is therefore passed on to FileHost.
        if (override && url_.scheme_ == "file") {
          --pointer_;
          state = State::FileHost;
        } else if (c == U':' && !inside_brackets_) {
          if (buffer_.empty()) return std::nullopt;
          // The hostname alone may not carry a port.
          if (override) return std::nullopt;
          auto host = detail::parse_host(buffer_, !is_special());
          if (!host) return std::nullopt;
          url_.host_ = std::move(*host);
          buffer_.clear();
          state = State::Port;
        } else if (c == kEof || c == U'/' || c == U'?' || c == U'#' ||
                   (is_special() && c == U'\\')) {
          --pointer_;
          // An empty host is refused here for special schemes; for others the empty buffer goes on
          // to parse_host.
          if (is_special() && buffer_.empty()) return std::nullopt;
          if (override && buffer_.empty() &&
              (!url_.username_.empty() || !url_.password_.empty() || url_.port_)) {
            return std::move(url_);
          }
          auto host = detail::parse_host(buffer_, !is_special());
          if (!host) return std::nullopt;
          url_.host_ = std::move(*host);
          buffer_.clear();
          if (override) return std::move(url_);
          state = State::PathStart;
        } else {
          if (c == U'[') inside_brackets_ = true;
          if (c == U']') inside_brackets_ = false;
          buffer_.push_back(c);
        }
        break;

      case State::Port:
        if (detail::is_ascii_digit(c)) {
          buffer_.push_back(c);
        } else if (c == kEof || c == U'/' || c == U'?' || c == U'#' ||
                   (is_special() && c == U'\\') || override) {
          // With an override, a non-digit of whatever kind ends the port, so "80x" yields 80,
          // whereas in a whole URL it fails.
          if (!buffer_.empty()) {
            std::uint32_t port = 0;
            for (char32_t digit : buffer_) {
              port = port * 10 + (digit - U'0');
              // Checked after each digit, so the value stays at or below 655359 and cannot
              // overflow. "65536" reaches 6553, then 65536, and fails; leading zeros add nothing.
              if (port > 65535) return std::nullopt;
            }
            if (default_port(url_.scheme_) == port) {
              url_.port_.reset();
            } else {
              url_.port_ = static_cast<std::uint16_t>(port);
            }
            buffer_.clear();
            if (override) return std::move(url_);
          }
          // A port setter's value must start with a digit.
          if (override) return std::nullopt;
          state = State::PathStart;
          --pointer_;
        } else {
          return std::nullopt;
        }
        break;

      case State::File:
        url_.scheme_ = "file";
        // A file URL has a host even when none is written. This empty one is replaced later if the
        // base or the input supplies another.
        url_.host_.emplace();
        if (c == U'/' || c == U'\\') {
          state = State::FileSlash;
        } else if (base_is_file()) {
          url_.host_ = base_->host_;
          url_.path_ = base_->path_;
          url_.query_ = base_->query_;
          if (c == U'?') {
            url_.query_.emplace();
            state = State::Query;
          } else if (c == U'#') {
            url_.fragment_.emplace();
            state = State::Fragment;
          } else if (c != kEof) {
            url_.query_.reset();
            if (!starts_with_windows_drive_letter(from_pointer())) {
              shorten_path();
            } else {
              url_.path_.clear();
            }
            state = State::Path;
            --pointer_;
          }
        } else {
          state = State::Path;
          --pointer_;
        }
        break;

      case State::FileSlash:
        if (c == U'/' || c == U'\\') {
          state = State::FileHost;
        } else {
          if (base_is_file()) {
            url_.host_ = base_->host_;
            if (!starts_with_windows_drive_letter(from_pointer()) && !base_->path_.empty() &&
                is_normalized_windows_drive_letter(base_->path_[0])) {
              url_.path_.push_back(base_->path_[0]);
            }
          }
          state = State::Path;
          --pointer_;
        }
        break;

      case State::FileHost:
        if (c == kEof || c == U'/' || c == U'\\' || c == U'?' || c == U'#') {
          --pointer_;
          if (!override && is_windows_drive_letter(buffer_)) {
            // "file://C:/": the drive letter is the first path segment, kept in the buffer.
            state = State::Path;
          } else if (buffer_.empty()) {
            url_.host_.emplace();
            if (override) return std::move(url_);
            state = State::PathStart;
          } else {
            auto host = detail::parse_host(buffer_, false);
            if (!host) return std::nullopt;
            if (host->kind == HostKind::Domain && host->domain_or_opaque == "localhost") {
              host.emplace();
            }
            url_.host_ = std::move(*host);
            if (override) return std::move(url_);
            buffer_.clear();
            state = State::PathStart;
          }
        } else {
          buffer_.push_back(c);
        }
        break;

      case State::PathStart:
        if (is_special()) {
          state = State::Path;
          if (c != U'/' && c != U'\\') --pointer_;
        } else if (!override && c == U'?') {
          url_.query_.emplace();
          state = State::Query;
        } else if (!override && c == U'#') {
          url_.fragment_.emplace();
          state = State::Fragment;
        } else if (c != kEof) {
          state = State::Path;
          if (c != U'/') --pointer_;
        } else if (override && !url_.host_) {
          url_.path_.emplace_back();
        }
        break;

      case State::Path: {
        const bool slash = c == U'/' || (is_special() && c == U'\\');
        // A path setter's value keeps '?' and '#' in the path, percent-encoded.
        if (c == kEof || slash || (!override && (c == U'?' || c == U'#'))) {
          // Dot segments change the path instead of joining it. When one ends the path, an empty
          // segment is added to keep the trailing slash: "/a/.." becomes "/" and "/a/." becomes
          // "/a/".
          if (is_double_dot_segment(buffer_)) {
            shorten_path();
            if (!slash) url_.path_.emplace_back();
          } else if (is_single_dot_segment(buffer_)) {
            if (!slash) url_.path_.emplace_back();
          } else {
            // Rewrites "C|" to "C:", the form that shorten_path() protects.
            if (url_.scheme_ == "file" && url_.path_.empty() && is_windows_drive_letter(buffer_)) {
              buffer_[1] = U':';
            }
            url_.path_.push_back(detail::utf8_encode(buffer_));
          }
          buffer_.clear();
          if (c == U'?') {
            url_.query_.emplace();
            state = State::Query;
          } else if (c == U'#') {
            url_.fragment_.emplace();
            state = State::Fragment;
          }
        } else {
          // Encoded on the way into the buffer. A "%" is left as it is, so "%2e" can still be
          // recognised when the segment ends.
          detail::utf8_percent_encode(buffer_, c, EncodeSet::Path);
        }
        break;
      }

      case State::OpaquePath:
        if (c == U'?') {
          url_.query_.emplace();
          state = State::Query;
        } else if (c == U'#') {
          url_.fragment_.emplace();
          state = State::Fragment;
        } else if (c == U' ') {
          // A space before a query or fragment is encoded, so that the serialization keeps it.
          const char32_t next = at(pointer_ + 1);
          *url_.opaque_path_ += (next == U'?' || next == U'#') ? "%20" : " ";
        } else if (c != kEof) {
          detail::utf8_percent_encode(*url_.opaque_path_, c, EncodeSet::C0Control);
        }
        break;

      case State::Query:
        if ((!override && c == U'#') || c == kEof) {
          // The scheme decides the set: the special one also encodes the apostrophe. Encoding
          // waits until the whole query is in the buffer.
          const EncodeSet set = is_special() ? EncodeSet::SpecialQuery : EncodeSet::Query;
          for (char32_t code_point : buffer_) {
            detail::utf8_percent_encode(*url_.query_, code_point, set);
          }
          buffer_.clear();
          if (c == U'#') {
            url_.fragment_.emplace();
            state = State::Fragment;
          }
        } else {
          buffer_.push_back(c);
        }
        break;

      case State::Fragment:
        // No code point ends a fragment, so a further "#" or "?" stays part of it.
        if (c != kEof) detail::utf8_percent_encode(*url_.fragment_, c, EncodeSet::Fragment);
        break;
    }
    // When pointer_ equals the input size, the state has just handled kEof and the run is over. A
    // state that stepped back from there leaves pointer_ below the size, so the loop goes on and
    // the next state gets kEof too.
    if (static_cast<std::size_t>(pointer_ + 1) > input_.size()) break;
    ++pointer_;
  }
  return std::move(url_);
}

// Runs the machine on one component inside an otherwise empty record, with no base, and reads the
// value back from that record. The scheme is taken as given and decides the special handling, such
// as "\" as a slash and which port is dropped as the default.
std::optional<std::string> Parser::parse_component(std::string_view input,
                                                   detail::StateOverride state,
                                                   std::string_view scheme) {
  Parser parser(remove_tabs_and_newlines(input), nullptr);
  Url& url = parser.url_;
  url.scheme_ = scheme;
  switch (state) {
    case detail::StateOverride::Hostname:
      parser.state_override_ = State::Host;
      break;
    case detail::StateOverride::Port:
      parser.state_override_ = State::Port;
      break;
    case detail::StateOverride::PathStart:
      parser.state_override_ = State::PathStart;
      break;
    case detail::StateOverride::OpaquePath:
      // OpaquePath, Query and Fragment write through their optionals without a check, so the one
      // in use must be engaged before run() starts there.
      url.opaque_path_.emplace();
      parser.state_override_ = State::OpaquePath;
      break;
    case detail::StateOverride::Query:
      url.query_.emplace();
      parser.state_override_ = State::Query;
      break;
    case detail::StateOverride::Fragment:
      url.fragment_.emplace();
      parser.state_override_ = State::Fragment;
      break;
  }
  std::optional<Url> result = parser.run();
  if (!result) return std::nullopt;
  // Reads from the result, not from url, because run() has moved the record out of the parser.
  switch (state) {
    case detail::StateOverride::Hostname:
      return result->host();
    case detail::StateOverride::Port:
      return result->port_text();
    case detail::StateOverride::PathStart:
    case detail::StateOverride::OpaquePath:
      return result->path();
    case detail::StateOverride::Query:
      return result->query_.value_or(std::string());
    case detail::StateOverride::Fragment:
      return result->fragment_.value_or(std::string());
  }
  return std::nullopt;
}

namespace detail {

// Gives other code a way in without the definition of Parser.
std::optional<std::string> parse_component(std::string_view input, StateOverride state,
                                           std::string_view scheme) {
  return Parser::parse_component(input, state, scheme);
}

}  // namespace detail

// Strips surrounding spaces and controls, which the component route keeps as part of the value.
// With a null base, a reference without a scheme fails.
std::optional<Url> parse(std::string_view input, const Url* base) {
  return Parser(preprocess(input), base).run();
}

std::optional<Url> join(const Url& base, std::string_view relative) {
  return parse(relative, &base);
}

}  // namespace whatwg
