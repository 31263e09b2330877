// Runs the web-platform-tests URL Pattern data, urlpatterntestdata.json, through the same checks
// as its JavaScript harness: the constructor's outcome, each component's pattern string, and
// test()/exec() on the inputs. Cases that need a regular-expression feature std::regex lacks are
// listed, with the reason, in skipped-urlpattern.json.

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "conformance_data.h"
#include "whatwg/url.h"
#include "whatwg/url_pattern.h"

namespace {

using nlohmann::json;

using conformance::read_json;
using conformance::read_text;

// A string in a heap buffer of exactly its size, so that AddressSanitizer sees any read past it.
class ExactBuffer {
 public:
  explicit ExactBuffer(const std::string& text)
      : size_(text.size()), data_(std::make_unique<char[]>(text.size())) {
    std::memcpy(data_.get(), text.data(), text.size());
  }
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  std::size_t size_;
  std::unique_ptr<char[]> data_;
};

const char* const kComponents[] = {"protocol", "username", "password", "hostname",
                                   "port",     "pathname", "search",   "hash"};

whatwg::UrlPatternInit init_from(const json& object) {
  whatwg::UrlPatternInit init;
  const std::pair<const char*, std::optional<std::string>*> members[] = {
      {"protocol", &init.protocol}, {"username", &init.username}, {"password", &init.password},
      {"hostname", &init.hostname}, {"port", &init.port},         {"pathname", &init.pathname},
      {"search", &init.search},     {"hash", &init.hash},         {"baseURL", &init.base_url}};
  for (const auto& [key, member] : members) {
    if (object.contains(key)) *member = object[key].get<std::string>();
  }
  return init;
}

std::string pattern_string(const whatwg::UrlPattern& pattern, std::string_view component) {
  if (component == "protocol") return pattern.protocol();
  if (component == "username") return pattern.username();
  if (component == "password") return pattern.password();
  if (component == "hostname") return pattern.hostname();
  if (component == "port") return pattern.port();
  if (component == "pathname") return pattern.pathname();
  if (component == "search") return pattern.search();
  return pattern.hash();
}

const whatwg::UrlPatternComponentResult& component_result(const whatwg::UrlPatternResult& result,
                                                          std::string_view component) {
  if (component == "protocol") return result.protocol;
  if (component == "username") return result.username;
  if (component == "password") return result.password;
  if (component == "hostname") return result.hostname;
  if (component == "port") return result.port;
  if (component == "pathname") return result.pathname;
  if (component == "search") return result.search;
  return result.hash;
}

// The JavaScript API's TypeError for arguments that its bindings refuse before any pattern work.
// Our API has no overload for these forms (a dictionary with a separate base URL), so they cannot
// be written; the case's expected error is then met by construction.
struct BindingError {};

using Constructed = std::variant<whatwg::Expected<whatwg::UrlPattern>, BindingError>;

Constructed construct(const json& args) {
  if (args.empty()) return whatwg::UrlPattern::compile(whatwg::UrlPatternInit{});
  whatwg::UrlPatternOptions options;
  const json* options_arg = nullptr;
  std::optional<std::string> base;
  if (args.size() == 3) {
    // The (input, baseURL, options) overload: a non-string base URL becomes its string form.
    base = args[1].is_string() ? args[1].get<std::string>() : std::string("[object Object]");
    if (!args[2].is_object()) return BindingError{};
    options_arg = &args[2];
  } else if (args.size() == 2) {
    if (args[1].is_string()) {
      base = args[1].get<std::string>();
    } else {
      options_arg = &args[1];
    }
  }
  if (options_arg != nullptr) options.ignore_case = options_arg->value("ignoreCase", false);
  if (args[0].is_object()) {
    if (base) return BindingError{};
    return whatwg::UrlPattern::compile(init_from(args[0]), options);
  }
  const ExactBuffer input(args[0].get<std::string>());
  if (!base) return whatwg::UrlPattern::compile(input.view(), std::nullopt, options);
  const ExactBuffer base_buffer(*base);
  return whatwg::UrlPattern::compile(input.view(), base_buffer.view(), options);
}

using Executed = std::variant<std::optional<whatwg::UrlPatternResult>, BindingError>;

Executed execute(const whatwg::UrlPattern& pattern, const json& inputs, bool& test_result) {
  std::optional<whatwg::UrlPatternResult> result;
  if (inputs.empty()) {
    test_result = pattern.test(whatwg::UrlPatternInit{});
    result = pattern.exec(whatwg::UrlPatternInit{});
  } else if (inputs[0].is_object()) {
    if (inputs.size() > 1) return BindingError{};
    test_result = pattern.test(init_from(inputs[0]));
    result = pattern.exec(init_from(inputs[0]));
  } else {
    const ExactBuffer input(inputs[0].get<std::string>());
    std::optional<ExactBuffer> base;
    if (inputs.size() > 1) base.emplace(inputs[1].get<std::string>());
    const auto base_view =
        base ? std::optional<std::string_view>(base->view()) : std::optional<std::string_view>();
    test_result = pattern.test(input.view(), base_view);
    result = pattern.exec(input.view(), base_view);
  }
  return result;
}

// The pattern string the harness expects for a component the case does not spell out.
std::string default_pattern_string(const json& test, std::string_view component) {
  const json& args = test.at("pattern");
  const json empty = json::array();
  const json& exactly_empty = test.value("exactly_empty_components", empty);
  for (const json& name : exactly_empty) {
    if (name == component) return "";
  }
  const bool dictionary = !args.empty() && args[0].is_object();
  if (dictionary && args[0].contains(component) &&
      !args[0][std::string(component)].get<std::string>().empty()) {
    return args[0][std::string(component)].get<std::string>();
  }
  static const std::map<std::string_view, std::vector<const char*>> kEarlier = {
      {"protocol", {}},
      {"username", {}},
      {"password", {}},
      {"hostname", {"protocol"}},
      {"port", {"protocol", "hostname"}},
      {"pathname", {"protocol", "hostname", "port"}},
      {"search", {"protocol", "hostname", "port", "pathname"}},
      {"hash", {"protocol", "hostname", "port", "pathname", "search"}}};
  if (dictionary) {
    for (const char* earlier : kEarlier.at(component)) {
      if (args[0].contains(earlier)) return "*";
    }
  }
  std::optional<whatwg::Url> base;
  if (dictionary && args[0].contains("baseURL") && !args[0]["baseURL"].get<std::string>().empty()) {
    base = whatwg::parse(args[0]["baseURL"].get<std::string>());
  } else if (args.size() > 1 && args[1].is_string()) {
    base = whatwg::parse(args[1].get<std::string>());
  }
  if (base && component != "username" && component != "password") {
    if (component == "protocol") return base->scheme();
    if (component == "hostname") return base->hostname();
    if (component == "port") return base->port_text();
    if (component == "pathname") return base->pathname();
    if (component == "search") return base->query().value_or("");
    return base->fragment().value_or("");
  }
  return "*";
}

using Groups = std::map<std::string, std::optional<std::string>>;

std::string describe(const Groups& groups) {
  std::string out = "{";
  for (const auto& [name, value] : groups) {
    out += name + ": " + (value ? "\"" + *value + "\"" : "undefined") + ", ";
  }
  return out + "}";
}

std::string check_match(const json& test, const whatwg::UrlPatternResult& result) {
  std::string problem;
  const json& expected_match = test.at("expected_match");
  const json empty = json::array();
  const json& exactly_empty = test.value("exactly_empty_components", empty);
  for (const char* component : kComponents) {
    std::string expected_input;
    Groups expected_groups;
    if (expected_match.contains(component)) {
      const json& expected = expected_match[component];
      expected_input = expected.at("input").get<std::string>();
      for (const auto& [name, value] : expected.at("groups").items()) {
        expected_groups[name] =
            value.is_null() ? std::nullopt : std::optional<std::string>(value.get<std::string>());
      }
    } else if (std::find(exactly_empty.begin(), exactly_empty.end(), component) ==
               exactly_empty.end()) {
      expected_groups["0"] = "";
    }
    const whatwg::UrlPatternComponentResult& actual = component_result(result, component);
    const Groups actual_groups(actual.groups.begin(), actual.groups.end());
    if (actual.input != expected_input) {
      problem +=
          std::string(component) + " input <" + actual.input + "> not <" + expected_input + ">; ";
    }
    if (actual_groups != expected_groups) {
      problem += std::string(component) + " groups " + describe(actual_groups) + " not " +
                 describe(expected_groups) + "; ";
    }
  }
  return problem;
}

std::string check_case(const json& test) {
  const bool expect_error = test.contains("expected_obj") && test["expected_obj"] == "error";
  const Constructed constructed = construct(test.at("pattern"));
  if (std::holds_alternative<BindingError>(constructed)) {
    return expect_error ? "" : "the arguments have no overload";
  }
  const auto& compiled = std::get<whatwg::Expected<whatwg::UrlPattern>>(constructed);
  if (expect_error) return compiled ? "compiled, expected an error" : "";
  if (!compiled) return "does not compile: " + compiled.error();

  std::string problem;
  const json expected_obj = test.contains("expected_obj") ? test["expected_obj"] : json::object();
  for (const char* component : kComponents) {
    const std::string expected = expected_obj.contains(component)
                                     ? expected_obj[component].get<std::string>()
                                     : default_pattern_string(test, component);
    const std::string actual = pattern_string(*compiled, component);
    if (actual != expected) {
      problem.append(component).append(" pattern <").append(actual).append("> not <");
      problem.append(expected).append(">; ");
    }
  }
  if (!test.contains("inputs") && !test.contains("expected_match")) return problem;

  const json& expected_match = test.at("expected_match");
  bool test_result = false;
  const Executed executed = execute(*compiled, test.at("inputs"), test_result);
  if (std::holds_alternative<BindingError>(executed)) {
    return expected_match == "error" ? problem : problem + "the inputs have no overload";
  }
  if (expected_match == "error") return problem + "matched without an error, expected one";
  const auto& result = std::get<std::optional<whatwg::UrlPatternResult>>(executed);
  if (test_result != result.has_value()) problem += "test() and exec() disagree; ";
  if (expected_match.is_null()) return result ? problem + "matched, expected no match" : problem;
  if (!result) return problem + "no match, expected one";
  return problem + check_match(test, *result);
}

class SkipList {
 public:
  explicit SkipList(const json& list) {
    for (const json& entry : list.at("cases")) {
      EXPECT_TRUE(entry.contains("reason") && !entry["reason"].get<std::string>().empty())
          << "skip entry without a reason: " << entry.dump();
      entries_.emplace(entry.at("index").get<std::size_t>(), entry.at("pattern").dump());
    }
  }
  // Whether the index is listed; a listed index whose pattern differs is reported.
  bool contains(std::size_t index, const json& pattern) {
    const auto found = entries_.find(index);
    if (found == entries_.end()) return false;
    seen_.insert(index);
    EXPECT_EQ(found->second, pattern.dump()) << "skip entry " << index << " names another case";
    return true;
  }
  void expect_all_seen() const {
    for (const auto& [index, pattern] : entries_) {
      EXPECT_TRUE(seen_.count(index)) << "skip entry matches no case: " << index;
    }
  }

 private:
  std::map<std::size_t, std::string> entries_;
  std::set<std::size_t> seen_;
};

TEST(UrlPatternConformance, UrlPatternTestData) {
  if (const auto note = conformance::missing_folder_note()) GTEST_SKIP() << *note;
  const json data = read_json((conformance::folder() / "wpt" / "urlpatterntestdata.json").string());
  SkipList skips(json::parse(read_text(URL_PATTERN_SKIP_LIST)));
  int total = 0;
  int passed = 0;
  int skipped = 0;
  for (std::size_t index = 0; index < data.size(); ++index) {
    const json& test = data[index];
    if (!test.is_object()) continue;
    ++total;
    const std::string problem = check_case(test);
    const bool listed = skips.contains(index, test.at("pattern"));
    if (problem.empty()) {
      ++passed;
      if (listed) std::cout << "note: listed as skipped but passes: case " << index << "\n";
    } else if (listed) {
      ++skipped;
    } else {
      ADD_FAILURE() << "case " << index << " " << test.at("pattern").dump() << " inputs "
                    << test.value("inputs", json()).dump() << ": " << problem;
    }
  }
  skips.expect_all_seen();
  std::cout << "urlpatterntestdata: " << passed << "/" << total << " passed";
  if (skipped > 0) std::cout << ", " << skipped << " skipped";
  std::cout << std::endl;
  EXPECT_GT(total, 0);
}

}  // namespace
