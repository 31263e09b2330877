#include "pattern_constructor_string.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "code_points.h"
#include "pattern_canonicalize.h"
#include "pattern_component.h"
#include "pattern_tokenizer.h"

namespace whatwg::detail {

namespace {

// Token offsets index into input_, so the string and the tokens must come from the same text. The
// list must end with an End token, which closes the last component and serves as the fallback of
// safe_token. One run() per instance, since it moves result_ out.
class ConstructorStringParser {
 public:
  ConstructorStringParser(std::u32string input, std::vector<Token> tokens)
      : input_(std::move(input)), tokens_(std::move(tokens)) {}

  Expected<UrlPatternInit> run();

 private:
  enum class State : std::uint8_t {
    Init,
    Protocol,
    Authority,
    Username,
    Password,
    Hostname,
    Port,
    Pathname,
    Search,
    Hash,
    Done,
  };

  // Null marks a state with no text of its own, for which change_state stores nothing.
  std::optional<std::string>* component(State state) {
    switch (state) {
      case State::Protocol:
        return &result_.protocol;
      case State::Username:
        return &result_.username;
      case State::Password:
        return &result_.password;
      case State::Hostname:
        return &result_.hostname;
      case State::Port:
        return &result_.port;
      case State::Pathname:
        return &result_.pathname;
      case State::Search:
        return &result_.search;
      case State::Hash:
        return &result_.hash;
      case State::Init:
      case State::Authority:
      case State::Done:
        return nullptr;
    }
    return nullptr;
  }

  // Lookahead may point past the list; it then gets the last token again instead of reading out of
  // range.
  const Token& safe_token(std::size_t index) const {
    return index < tokens_.size() ? tokens_[index] : tokens_.back();
  }
  // An escaped character counts as a delimiter too. A token that is pattern syntax, such as a "?"
  // modifier, does not, even if its text is the same.
  bool is_non_special_pattern_char(std::size_t index, char32_t value) const {
    const Token& token = safe_token(index);
    if (token.value.size() != 1 || token.value.front() != value) return false;
    return token.type == TokenType::Char || token.type == TokenType::EscapedChar ||
           token.type == TokenType::InvalidChar;
  }
  bool is_char(char32_t value) const { return is_non_special_pattern_char(token_index_, value); }
  bool is_search_prefix() const;
  bool next_is_authority_slashes() const {
    return is_non_special_pattern_char(token_index_ + 1, U'/') &&
           is_non_special_pattern_char(token_index_ + 2, U'/');
  }
  bool is_group_open() const { return tokens_[token_index_].type == TokenType::Open; }
  bool is_group_close() const { return tokens_[token_index_].type == TokenType::Close; }

  // The increment of 0 cancels the step at the end of the pass, so the component's first token is
  // read again in the new state.
  void rewind() {
    token_index_ = component_start_;
    token_increment_ = 0;
  }
  void rewind_and_set_state(State state) {
    rewind();
    state_ = state;
  }
  void change_state(State new_state, std::size_t skip);
  // Runs up to, but not including, the current token, which is the delimiter or End.
  std::string make_component_string() const {
    const std::size_t start = safe_token(component_start_).index;
    const std::size_t end = tokens_[token_index_].index;
    return utf8_encode(std::u32string_view(input_).substr(start, end - start));
  }
  std::optional<Failure> compute_protocol_matches_special_scheme();

  const std::u32string input_;
  const std::vector<Token> tokens_;
  UrlPatternInit result_;
  std::size_t component_start_ = 0;
  std::size_t token_index_ = 0;
  // Reset to 1 at the top of each pass, and set to 0 when a state change has already placed
  // token_index_.
  std::size_t token_increment_ = 1;
  std::size_t group_depth_ = 0;
  // Below zero after an unbalanced "]", which keeps a later ":" in the host name.
  std::ptrdiff_t hostname_ipv6_bracket_depth_ = 0;
  bool protocol_matches_special_scheme_ = false;
  State state_ = State::Init;
};

// A "?" is ambiguous: in "/a?b" it starts the search, in "/:id?" it makes the group optional. The
// token before it decides.
bool ConstructorStringParser::is_search_prefix() const {
  if (is_char(U'?')) return true;
  const Token& token = tokens_[token_index_];
  if (token.value != U"?") return false;
  // A "?" after a group is that group's modifier.
  if (token_index_ == 0) return true;
  const TokenType previous = safe_token(token_index_ - 1).type;
  return previous != TokenType::Name && previous != TokenType::Regexp &&
         previous != TokenType::Close && previous != TokenType::Asterisk;
}

void ConstructorStringParser::change_state(State new_state, std::size_t skip) {
  // Must come before token_index_ moves, since the current token marks where the text ends.
  if (auto* out = component(state_)) *out = make_component_string();
  // Nothing is filled in on Done, so components after the last one written stay unset. The same
  // goes for Init, where a relative pattern leaves the earlier ones unset.
  if (state_ != State::Init && new_state != State::Done) {
    const bool before_host = state_ == State::Protocol || state_ == State::Authority ||
                             state_ == State::Username || state_ == State::Password;
    const bool before_path = before_host || state_ == State::Hostname || state_ == State::Port;
    if (before_host &&
        (new_state == State::Port || new_state == State::Pathname || new_state == State::Search ||
         new_state == State::Hash) &&
        !result_.hostname) {
      result_.hostname.emplace();
    }
    if (before_path && (new_state == State::Search || new_state == State::Hash) &&
        !result_.pathname) {
      result_.pathname = protocol_matches_special_scheme_ ? "/" : "";
    }
    if ((before_path || state_ == State::Pathname) && new_state == State::Hash && !result_.search) {
      result_.search.emplace();
    }
  }
  state_ = new_state;
  token_index_ += skip;
  component_start_ = token_index_;
  token_increment_ = 0;
}

// Whether the URL is hierarchical decides the default path name and whether an authority
// follows, so the protocol is compiled as soon as it is read.
std::optional<Failure> ConstructorStringParser::compute_protocol_matches_special_scheme() {
  // The current token is the ":", so the text is the protocol alone. A pattern that matches at
  // least one special scheme is enough, as "http{s}?" does.
  Expected<PatternComponent> protocol =
      compile_component(make_component_string(), canonicalize_protocol, kDefaultOptions);
  if (!protocol) return Failure{protocol.error()};
  protocol_matches_special_scheme_ = matches_special_scheme(*protocol);
  return std::nullopt;
}

Expected<UrlPatternInit> ConstructorStringParser::run() {
  while (token_index_ < tokens_.size()) {
    token_increment_ = 1;
    if (tokens_[token_index_].type == TokenType::End) {
      if (state_ == State::Init) {
        // No protocol: a relative pattern, starting with its path, search or hash.
        rewind();
        if (is_char(U'#')) {
          change_state(State::Hash, 1);
        } else if (is_search_prefix()) {
          change_state(State::Search, 1);
        } else {
          change_state(State::Pathname, 0);
        }
        token_index_ += token_increment_;
        continue;
      }
      if (state_ == State::Authority) {
        // No "@": there is no user name or password.
        rewind_and_set_state(State::Hostname);
        token_index_ += token_increment_;
        continue;
      }
      change_state(State::Done, 0);
      break;
    }
    // No component boundary lies inside a "{...}" group.
    if (is_group_open()) {
      ++group_depth_;
      token_index_ += token_increment_;
      continue;
    }
    if (group_depth_ > 0) {
      // The closing "}" goes on to the switch, where it matches no delimiter.
      if (is_group_close()) {
        --group_depth_;
      } else {
        token_index_ += token_increment_;
        continue;
      }
    }
    switch (state_) {
      case State::Init:
        // Not until this ":" is it known that there is a protocol, so the text is read again as
        // one. The ":" of a group like ":id" is part of a Name token and does not count.
        if (is_char(U':')) rewind_and_set_state(State::Protocol);
        break;
      case State::Protocol:
        if (is_char(U':')) {
          if (auto failure = compute_protocol_matches_special_scheme()) return std::move(*failure);
          State next_state = State::Pathname;
          std::size_t skip = 1;
          // The skip of 3 covers "://". Without the slashes a special scheme still has an
          // authority, as in "https:h", while "data:x" goes straight to its path name.
          if (next_is_authority_slashes()) {
            next_state = State::Authority;
            skip = 3;
          } else if (protocol_matches_special_scheme_) {
            next_state = State::Authority;
          }
          change_state(next_state, skip);
        }
        break;
      // Looks ahead to learn whether an "@" comes before the path, search or hash. Whatever it
      // finds, the text is read again from its start as a user name or a host name.
      case State::Authority:
        if (is_char(U'@')) {
          rewind_and_set_state(State::Username);
        } else if (is_char(U'/') || is_search_prefix() || is_char(U'#')) {
          rewind_and_set_state(State::Hostname);
        }
        break;
      case State::Username:
        if (is_char(U':')) {
          change_state(State::Password, 1);
        } else if (is_char(U'@')) {
          change_state(State::Hostname, 1);
        }
        break;
      case State::Password:
        if (is_char(U'@')) change_state(State::Hostname, 1);
        break;
      case State::Hostname:
        if (is_char(U'[')) {
          ++hostname_ipv6_bracket_depth_;
        } else if (is_char(U']')) {
          --hostname_ipv6_bracket_depth_;
        } else if (is_char(U':') && hostname_ipv6_bracket_depth_ == 0) {
          change_state(State::Port, 1);
        } else if (is_char(U'/')) {
          // The skip is 0 because the "/" belongs to the path name, whereas "?" and "#" are left
          // out of their components.
          change_state(State::Pathname, 0);
        } else if (is_search_prefix()) {
          change_state(State::Search, 1);
        } else if (is_char(U'#')) {
          change_state(State::Hash, 1);
        }
        break;
      case State::Port:
        if (is_char(U'/')) {
          change_state(State::Pathname, 0);
        } else if (is_search_prefix()) {
          change_state(State::Search, 1);
        } else if (is_char(U'#')) {
          change_state(State::Hash, 1);
        }
        break;
      case State::Pathname:
        if (is_search_prefix()) {
          change_state(State::Search, 1);
        } else if (is_char(U'#')) {
          change_state(State::Hash, 1);
        }
        break;
      case State::Search:
        // A further "?" is part of the search, so "#" is the one delimiter looked for.
        if (is_char(U'#')) change_state(State::Hash, 1);
        break;
      case State::Hash:
      case State::Done:
        break;
    }
    token_index_ += token_increment_;
  }
  // A host name given without a port means the scheme's default port.
  if (result_.hostname && !result_.port) result_.port.emplace();
  return std::move(result_);
}

}  // namespace

Expected<UrlPatternInit> parse_constructor_string(std::string_view input) {
  std::u32string code_points = utf8_decode(input);
  Expected<std::vector<Token>> tokens = tokenize(code_points, TokenizePolicy::Lenient);
  if (!tokens) return Failure{tokens.error()};
  return ConstructorStringParser(std::move(code_points), std::move(*tokens)).run();
}

}  // namespace whatwg::detail
