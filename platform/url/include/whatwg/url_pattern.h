#pragma once
// URL patterns after the WHATWG URL Pattern Standard: a pattern per URL component, compiled to a
// regular expression, and matching against URLs, URL strings and dictionaries of components.
// Nothing here throws: a text that is not a valid pattern gives a Failure with the reason.

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace whatwg {

class Url;

struct Failure {
  std::string message;
};

// A value, or the Failure that stands in its place.
template <class T>
class Expected {
 public:
  Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Expected(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }
  T& operator*() { return *value_or_abort(); }
  const T& operator*() const { return *value_or_abort(); }
  T* operator->() { return value_or_abort(); }
  const T* operator->() const { return value_or_abort(); }
  const std::string& error() const {
    const Failure* failure = std::get_if<1>(&state_);
    if (failure == nullptr) std::abort();
    return failure->message;
  }

 private:
  T* value_or_abort() {
    T* value = std::get_if<0>(&state_);
    if (value == nullptr) std::abort();
    return value;
  }
  const T* value_or_abort() const {
    const T* value = std::get_if<0>(&state_);
    if (value == nullptr) std::abort();
    return value;
  }
  std::variant<T, Failure> state_;
};

// The components of a pattern or of an input, each absent unless given (URLPatternInit).
struct UrlPatternInit {
  std::optional<std::string> protocol;
  std::optional<std::string> username;
  std::optional<std::string> password;
  std::optional<std::string> hostname;
  std::optional<std::string> port;
  std::optional<std::string> pathname;
  std::optional<std::string> search;
  std::optional<std::string> hash;
  std::optional<std::string> base_url;
};

struct UrlPatternOptions {
  bool ignore_case = false;
};

// One component's match: the component as matched, and its groups in pattern order, each none
// when its part did not take part in the match.
struct UrlPatternComponentResult {
  std::string input;
  std::vector<std::pair<std::string, std::optional<std::string>>> groups;
};

struct UrlPatternResult {
  UrlPatternComponentResult protocol;
  UrlPatternComponentResult username;
  UrlPatternComponentResult password;
  UrlPatternComponentResult hostname;
  UrlPatternComponentResult port;
  UrlPatternComponentResult pathname;
  UrlPatternComponentResult search;
  UrlPatternComponentResult hash;
};

class UrlPattern {
 public:
  // A constructor string such as "https://*.example.com/:path*", relative ones against base_url.
  static Expected<UrlPattern> compile(std::string_view input,
                                      std::optional<std::string_view> base_url = std::nullopt,
                                      UrlPatternOptions options = {});
  // A dictionary of component patterns; components it does not give match anything, or come
  // from its base_url.
  static Expected<UrlPattern> compile(const UrlPatternInit& init, UrlPatternOptions options = {});

  // Splits a constructor string into its component patterns without compiling them, so that a
  // caller can fill in components before compiling the dictionary. A hostname without a port
  // gives the empty port.
  static Expected<UrlPatternInit> parse_constructor_string(std::string_view input);

  bool test(const Url& url) const { return exec(url).has_value(); }
  bool test(std::string_view input, std::optional<std::string_view> base_url = std::nullopt) const {
    return exec(input, base_url).has_value();
  }
  bool test(const UrlPatternInit& input) const { return exec(input).has_value(); }

  // None when the input does not match, or is not a URL (or a valid dictionary) at all.
  std::optional<UrlPatternResult> exec(const Url& url) const;
  std::optional<UrlPatternResult> exec(
      std::string_view input, std::optional<std::string_view> base_url = std::nullopt) const;
  std::optional<UrlPatternResult> exec(const UrlPatternInit& input) const;

  // The normalised pattern string of each component.
  const std::string& protocol() const;
  const std::string& username() const;
  const std::string& password() const;
  const std::string& hostname() const;
  const std::string& port() const;
  const std::string& pathname() const;
  const std::string& search() const;
  const std::string& hash() const;
  // Whether any component holds a regular-expression group "(...)".
  bool has_regexp_groups() const;

  UrlPattern(UrlPattern&&) noexcept;
  UrlPattern& operator=(UrlPattern&&) noexcept;
  ~UrlPattern();

 private:
  struct Components;
  explicit UrlPattern(std::unique_ptr<const Components> components);

  std::unique_ptr<const Components> components_;
};

}  // namespace whatwg
