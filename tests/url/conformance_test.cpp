// Runs the web-platform-tests URL data: urltestdata.json (the URL constructor's results and the
// origin) and toascii.json (hosts through "domain to ASCII"). Cases whose expected answer needs
// a newer Unicode than the system's ICU are listed, with the reason, in skipped-idna.json.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "whatwg/url.h"

namespace {

using nlohmann::json;

// An unreadable file is recorded as a failure and reads as an empty array, so a loop over its
// cases runs zero times. Malformed JSON throws from parse.
json read_json(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return json::array();
  }
  return json::parse(in);
}

// Parses from a heap buffer of exactly the input's size, so that AddressSanitizer sees any
// read past its end.
std::optional<whatwg::Url> parse_exact(const std::string& input, const whatwg::Url* base) {
  // No terminating zero is added, so the view's length is the only mark of where the input ends.
  const auto buffer = std::make_unique<char[]>(input.size());
  std::memcpy(buffer.get(), input.data(), input.size());
  return whatwg::parse(std::string_view(buffer.get(), input.size()), base);
}

// A case is named by its file, input and base.
using CaseKey = std::pair<std::string, std::string>;

// The known exceptions for one data file. Besides excusing failures, it remembers which cases were
// run, so that an entry left behind after its case changed or vanished is reported.
class SkipList {
 public:
  SkipList(const json& list, const char* file) {
    for (const json& entry : list.at(file)) {
      EXPECT_TRUE(entry.contains("reason") && !entry["reason"].get<std::string>().empty())
          << "skip entry without a reason: " << entry.dump();
      // A null or missing base is stored as a marker string. The tests build their keys with the
      // same marker, and the two must stay equal or the entry never matches; its leading control
      // byte keeps it apart from a base spelled "null".
      keys_.emplace(entry.at("input").get<std::string>(), entry.value("base", json()).is_string()
                                                              ? entry["base"].get<std::string>()
                                                              : std::string("\x01null"));
    }
  }
  bool contains(const CaseKey& key) const { return keys_.count(key) != 0; }
  void mark_seen(const CaseKey& key) { seen_.insert(key); }
  // Call it after the last case has been recorded, since an entry not yet reached counts as stale.
  void expect_all_seen() const {
    for (const CaseKey& key : keys_) {
      EXPECT_TRUE(seen_.count(key)) << "skip entry matches no case: " << key.first;
    }
  }

 private:
  std::set<CaseKey> keys_;
  std::set<CaseKey> seen_;
};

// Failures outside the skip list are what remains of the total: 10 cases with 7 passed and 2
// skipped print "7/10 passed, 2 skipped", and one failed.
struct Tally {
  int total = 0;
  int passed = 0;
  int skipped = 0;

  void print(const char* name) const {
    std::cout << name << ": " << passed << "/" << total << " passed";
    if (skipped > 0) std::cout << ", " << skipped << " skipped";
    std::cout << std::endl;
  }
};

// Records one case's outcome: a failure outside the skip list fails the test.
void record(Tally& tally, SkipList& skips, const CaseKey& key, const std::string& problem) {
  ++tally.total;
  // Marked whatever the outcome, so an entry counts as stale only if no case has its input and
  // base.
  skips.mark_seen(key);
  if (problem.empty()) {
    ++tally.passed;
    // A listed case that passes counts as passed and only prints a note, because the outcome can
    // depend on the system's ICU.
    if (skips.contains(key))
      std::cout << "note: listed as skipped but passes: " << key.first << "\n";
  } else if (skips.contains(key)) {
    ++tally.skipped;
  } else {
    ADD_FAILURE() << "<" << key.first << "> against <" << key.second << ">: " << problem;
  }
}

// Returns an empty string when the case passes and a description of the problem otherwise, which
// is the form record() expects.
std::string check_url_case(const json& test) {
  const std::string input = test.at("input").get<std::string>();
  std::optional<whatwg::Url> base;
  if (test.at("base").is_string()) base = parse_exact(test["base"].get<std::string>(), nullptr);
  const bool expect_failure = test.value("failure", false);
  std::optional<whatwg::Url> url;
  // A base that is given but does not parse leaves url empty without trying the input, so the case
  // counts as a failed parse. With a null base the input is parsed on its own.
  if (!test.at("base").is_string() || base) url = parse_exact(input, base ? &*base : nullptr);
  // Decided before "href" is read, so a case that expects failure need not carry one.
  if (expect_failure) return url ? "parsed as " + url->href() + ", expected failure" : "";
  if (!url) return "failed, expected " + test.at("href").get<std::string>();

  const std::pair<const char*, std::string> components[] = {
      {"href", url->href()},
      {"protocol", url->protocol()},
      {"username", url->username()},
      {"password", url->password()},
      {"host", url->host_and_port()},
      {"hostname", url->hostname()},
      {"port", url->port_text()},
      {"pathname", url->pathname()},
      {"search", url->search()},
      {"hash", url->hash()},
      {"origin", url->origin().serialize()},
  };
  // Gathers every mismatch instead of stopping at the first, so one run shows them all, for
  // example "port is <> not <81>; hash is <> not <#a>; ".
  std::string problem;
  for (const auto& [name, actual] : components) {
    // Only components the case names are compared; one that leaves out just "origin" is still
    // checked on the other ten.
    if (!test.contains(name)) continue;
    const std::string expected = test[name].get<std::string>();
    if (actual != expected)
      problem += std::string(name) + " is <" + actual + "> not <" + expected + ">; ";
  }
  return problem;
}

std::string check_toascii_case(const json& test) {
  const auto url = parse_exact("https://" + test.at("input").get<std::string>() + "/x", nullptr);
  if (test.at("output").is_null()) return url ? "host " + url->host() + ", expected failure" : "";
  const std::string expected = test["output"].get<std::string>();
  if (!url) return "failed, expected " + expected;
  return url->host() == expected ? "" : "host <" + url->host() + "> not <" + expected + ">";
}

// GoogleTest builds a new fixture object for each test, so each one reads the skip file afresh and
// takes its own section from it.
class UrlConformance : public ::testing::Test {
 protected:
  static std::string data(const char* name) {
    return std::string(QUENLODAR_CONFORMANCE_DIR) + "/wpt/" + name;
  }
  json skip_file_ = read_json(URL_SKIP_LIST);
};

TEST_F(UrlConformance, UrlTestData) {
  SkipList skips(skip_file_, "urltestdata");
  Tally tally;
  for (const json& test : read_json(data("urltestdata.json"))) {
    // Array elements that are not objects, such as strings used as remarks, are not cases and stay
    // out of the total.
    if (!test.is_object()) continue;
    const CaseKey key{test.at("input").get<std::string>(),
                      test.at("base").is_string() ? test["base"].get<std::string>() : "\x01null"};
    record(tally, skips, key, check_url_case(test));
  }
  skips.expect_all_seen();
  tally.print("urltestdata");
  // Without this check a data file with no cases would pass having tested nothing.
  EXPECT_GT(tally.total, 0);
}

TEST_F(UrlConformance, ToAscii) {
  SkipList skips(skip_file_, "toascii");
  Tally tally;
  for (const json& test : read_json(data("toascii.json"))) {
    if (!test.is_object()) continue;
    // These cases are keyed without a base, so their skip entries can leave "base" out or set it
    // to null.
    record(tally, skips, {test.at("input").get<std::string>(), "\x01null"},
           check_toascii_case(test));
  }
  skips.expect_all_seen();
  tally.print("toascii");
  EXPECT_GT(tally.total, 0);
}

}  // namespace
