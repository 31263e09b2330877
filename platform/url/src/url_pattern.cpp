// The URL pattern: its creation from a constructor string or a dictionary, and matching.

#include "whatwg/url_pattern.h"

#include <array>
#include <utility>

#include "pattern_canonicalize.h"
#include "pattern_component.h"
#include "pattern_constructor_string.h"
#include "pattern_init.h"
#include "scheme.h"
#include "whatwg/url.h"

namespace whatwg {

using detail::PatternComponent;

// The members share one type, so mixing up two of them would still compile.
struct UrlPattern::Components {
  PatternComponent protocol;
  PatternComponent username;
  PatternComponent password;
  PatternComponent hostname;
  PatternComponent port;
  PatternComponent pathname;
  PatternComponent search;
  PatternComponent hash;

  // In the order of the other arrays of components here.
  std::array<const PatternComponent*, 8> all() const {
    // match_components() pairs this array by index with the values and with its own list of
    // outputs, so all three must keep the same order.
    return {&protocol, &username, &password, &hostname, &port, &pathname, &search, &hash};
  }
};

namespace {

// A host name pattern that starts with a bracket is an IPv6 address, whose text the host parser
// would not take apart.
bool hostname_pattern_is_ipv6_address(std::string_view input) {
  // The test below reads the second character, so a lone "[" is not taken for an address.
  if (input.size() < 2) return false;
  // Besides a bare "[", this accepts one inside a "{...}" group or escaped with a backslash, the
  // two ways pattern syntax can put a character before it.
  return input[0] == '[' || ((input[0] == '{' || input[0] == '\\') && input[1] == '[');
}

Expected<PatternComponent> compile_named(std::string_view name, std::string_view input,
                                         detail::EncodingCallback encode,
                                         const detail::PatternOptions& options) {
  // Prefixes an error with the component's name, since the compiler is given only the pattern
  // text.
  Expected<PatternComponent> component = detail::compile_component(input, encode, options);
  if (!component) return Failure{std::string(name) + ": " + component.error()};
  return component;
}

// Matches each component's value against its pattern, all of them or none.
std::optional<UrlPatternResult> match_components(
    const std::array<const PatternComponent*, 8>& components,
    const std::array<std::string, 8>& values) {
  // Captures are kept aside until all eight components have matched, so a mismatch in the last one
  // leaves no partial result.
  std::array<detail::Captures, 8> captures;
  for (std::size_t i = 0; i < components.size(); ++i) {
    std::optional<detail::Captures> matched = components[i]->exec(values[i]);
    if (!matched) return std::nullopt;
    captures[i] = std::move(*matched);
  }
  UrlPatternResult result;
  std::array<UrlPatternComponentResult*, 8> outputs = {
      &result.protocol, &result.username, &result.password, &result.hostname,
      &result.port,     &result.pathname, &result.search,   &result.hash};
  for (std::size_t i = 0; i < components.size(); ++i) {
    outputs[i]->input = values[i];
    const std::vector<std::string>& names = components[i]->group_names;
    // Names, captures and empty_means_unmatched run in parallel by group index; the loop stops at
    // the shorter of the first two.
    for (std::size_t group = 0; group < names.size() && group < captures[i].size(); ++group) {
      std::optional<std::string>& capture = captures[i][group];
      // For flagged groups an empty capture is reported as no value, so the caller can tell a
      // group that took no part from one that matched an empty string.
      if (components[i]->empty_means_unmatched[group] && capture && capture->empty()) {
        capture.reset();
      }
      outputs[i]->groups.emplace_back(names[group], std::move(capture));
    }
  }
  return result;
}

}  // namespace

UrlPattern::UrlPattern(std::unique_ptr<const Components> components)
    : components_(std::move(components)) {}
// These are defaulted here because destroying the unique_ptr needs the complete Components type. A
// moved-from pattern holds a null pointer, which the accessors and matching dereference, so it may
// only be assigned to or destroyed.
UrlPattern::UrlPattern(UrlPattern&&) noexcept = default;
UrlPattern& UrlPattern::operator=(UrlPattern&&) noexcept = default;
UrlPattern::~UrlPattern() = default;

Expected<UrlPatternInit> UrlPattern::parse_constructor_string(std::string_view input) {
  return detail::parse_constructor_string(input);
}

Expected<UrlPattern> UrlPattern::compile(std::string_view input,
                                         std::optional<std::string_view> base_url,
                                         UrlPatternOptions options) {
  Expected<UrlPatternInit> init = detail::parse_constructor_string(input);
  if (!init) return Failure{init.error()};
  // Without a base URL there is nothing to supply a missing protocol, so the string must contain
  // one itself.
  if (!base_url && !init->protocol) {
    return Failure{"a relative pattern needs a base URL: \"" + std::string(input) + "\""};
  }
  // The base is only stored here; process_init() receives it with the other members through the
  // overload below.
  if (base_url) init->base_url = std::string(*base_url);
  return compile(*init, options);
}

Expected<UrlPattern> UrlPattern::compile(const UrlPatternInit& init, UrlPatternOptions options) {
  Expected<UrlPatternInit> processed = detail::process_init(init, detail::InitType::Pattern);
  if (!processed) return Failure{processed.error()};
  UrlPatternInit& in = *processed;
  for (auto* member : {&in.protocol, &in.username, &in.password, &in.hostname, &in.port,
                       &in.pathname, &in.search, &in.hash}) {
    // A member still absent after processing matches anything. Filling all eight here is also what
    // makes the dereferences below valid.
    if (!*member) *member = "*";
  }
  if (detail::is_special_scheme(*in.protocol)) {
    const std::optional<std::uint16_t> port = default_port(*in.protocol);
    // A URL on its scheme's default port has a null port, which exec() sees as "". With protocol
    // "https" the port pattern "443" must therefore become empty to match. This applies only when
    // the protocol pattern is literally a special scheme; "http{s}?" is not in the table.
    if (port && *in.port == std::to_string(*port)) in.port->clear();
  }

  using namespace detail;
  // Compiled before the pathname, whose encoding and options depend on the finished protocol
  // component.
  Expected<PatternComponent> protocol =
      compile_named("protocol", *in.protocol, canonicalize_protocol, kDefaultOptions);
  if (!protocol) return Failure{protocol.error()};
  Expected<PatternComponent> username =
      compile_named("username", *in.username, canonicalize_username, kDefaultOptions);
  if (!username) return Failure{username.error()};
  Expected<PatternComponent> password =
      compile_named("password", *in.password, canonicalize_password, kDefaultOptions);
  if (!password) return Failure{password.error()};
  Expected<PatternComponent> hostname =
      compile_named("hostname", *in.hostname,
                    hostname_pattern_is_ipv6_address(*in.hostname)
                        ? canonicalize_ipv6_hostname
                        : static_cast<EncodingCallback>(canonicalize_hostname),
                    kHostnameOptions);
  if (!hostname) return Failure{hostname.error()};
  Expected<PatternComponent> port = compile_named(
      "port", *in.port, static_cast<EncodingCallback>(canonicalize_port), kDefaultOptions);
  if (!port) return Failure{port.error()};

  // ignore_case reaches only pathname, search and hash; the five components above keep their fixed
  // options.
  PatternOptions compile_options = kDefaultOptions;
  compile_options.ignore_case = options.ignore_case;
  PatternOptions path_options = kPathnameOptions;
  path_options.ignore_case = options.ignore_case;
  // If the protocol can match a special scheme, the path is canonicalized and split as a
  // hierarchical one; otherwise it is treated as opaque text with the general options.
  Expected<PatternComponent> pathname =
      matches_special_scheme(*protocol)
          ? compile_named("pathname", *in.pathname, canonicalize_pathname, path_options)
          : compile_named("pathname", *in.pathname, canonicalize_opaque_pathname, compile_options);
  if (!pathname) return Failure{pathname.error()};
  Expected<PatternComponent> search =
      compile_named("search", *in.search, canonicalize_search, compile_options);
  if (!search) return Failure{search.error()};
  Expected<PatternComponent> hash =
      compile_named("hash", *in.hash, canonicalize_hash, compile_options);
  if (!hash) return Failure{hash.error()};

  // The braces fill the members in declaration order, so this list must follow that of the struct.
  return UrlPattern(std::make_unique<const Components>(Components{
      std::move(*protocol), std::move(*username), std::move(*password), std::move(*hostname),
      std::move(*port), std::move(*pathname), std::move(*search), std::move(*hash)}));
}

// The values are listed in the order of all(). A null query or fragment is matched as "", just
// like an empty one.
std::optional<UrlPatternResult> UrlPattern::exec(const Url& url) const {
  return match_components(
      components_->all(),
      {url.scheme(), url.username(), url.password(), url.host(), url.port_text(), url.path(),
       url.query().value_or(""), url.fragment().value_or("")});
}

std::optional<UrlPatternResult> UrlPattern::exec(std::string_view input,
                                                 std::optional<std::string_view> base_url) const {
  std::optional<Url> base;
  if (base_url) {
    base = parse(*base_url);
    // A base that does not parse counts as no match, the same as an input that does not; neither
    // is reported as an error.
    if (!base) return std::nullopt;
  }
  const std::optional<Url> url = parse(input, base ? &*base : nullptr);
  if (!url) return std::nullopt;
  return exec(*url);
}

std::optional<UrlPatternResult> UrlPattern::exec(const UrlPatternInit& input) const {
  Expected<UrlPatternInit> values = detail::process_init(input, detail::InitType::Url);
  // Values that cannot be processed give no match. The dereferences below rely on process_init()
  // having set all eight members for the Url type.
  if (!values) return std::nullopt;
  return match_components(components_->all(), {*values->protocol, *values->username,
                                               *values->password, *values->hostname, *values->port,
                                               *values->pathname, *values->search, *values->hash});
}

// This reference and those of the accessors below point into the heap-held Components, so they
// survive moving the pattern elsewhere but not destroying or overwriting its owner.
const std::string& UrlPattern::protocol() const {
  return components_->protocol.pattern_string;
}
const std::string& UrlPattern::username() const {
  return components_->username.pattern_string;
}
const std::string& UrlPattern::password() const {
  return components_->password.pattern_string;
}
const std::string& UrlPattern::hostname() const {
  return components_->hostname.pattern_string;
}
const std::string& UrlPattern::port() const {
  return components_->port.pattern_string;
}
const std::string& UrlPattern::pathname() const {
  return components_->pathname.pattern_string;
}
const std::string& UrlPattern::search() const {
  return components_->search.pattern_string;
}
const std::string& UrlPattern::hash() const {
  return components_->hash.pattern_string;
}

bool UrlPattern::has_regexp_groups() const {
  // One component with a regexp group is enough; the answer is false only when all eight have
  // none.
  for (const PatternComponent* component : components_->all()) {
    if (component->has_regexp_groups) return true;
  }
  return false;
}

}  // namespace whatwg
