// Runs the web-platform-tests URL data: urltestdata.json (the URL constructor's results and the
// origin), toascii.json and IdnaTestV2.json (hosts through "domain to ASCII") and
// percent-encoding.json (code points percent-encoded in a query). Cases whose expected answer
// needs a newer Unicode than the system's ICU are listed, with the reason, in skipped-idna.json.

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "conformance_data.h"
#include "whatwg/url.h"

namespace {

using nlohmann::json;

using conformance::read_json;

// Parses from a heap buffer of exactly the input's size, so that AddressSanitizer sees any
// read past its end.
std::optional<whatwg::Url> parse_exact(const std::string& input, const whatwg::Url* base) {
  const auto buffer = std::make_unique<char[]>(input.size());
  std::memcpy(buffer.get(), input.data(), input.size());
  return whatwg::parse(std::string_view(buffer.get(), input.size()), base);
}

// A case is named by its file, input and base.
using CaseKey = std::pair<std::string, std::string>;

class SkipList {
 public:
  SkipList(const json& list, const char* file) {
    for (const json& entry : list.at(file)) {
      EXPECT_TRUE(entry.contains("reason") && !entry["reason"].get<std::string>().empty())
          << "skip entry without a reason: " << entry.dump();
      keys_.emplace(entry.at("input").get<std::string>(), entry.value("base", json()).is_string()
                                                              ? entry["base"].get<std::string>()
                                                              : std::string("\x01null"));
    }
  }
  bool contains(const CaseKey& key) const { return keys_.count(key) != 0; }
  void mark_seen(const CaseKey& key) { seen_.insert(key); }
  void expect_all_seen() const {
    for (const CaseKey& key : keys_) {
      EXPECT_TRUE(seen_.count(key)) << "skip entry matches no case: " << key.first;
    }
  }

 private:
  std::set<CaseKey> keys_;
  std::set<CaseKey> seen_;
};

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
  skips.mark_seen(key);
  if (problem.empty()) {
    ++tally.passed;
    if (skips.contains(key))
      std::cout << "note: listed as skipped but passes: " << key.first << "\n";
  } else if (skips.contains(key)) {
    ++tally.skipped;
  } else {
    ADD_FAILURE() << "<" << key.first << "> against <" << key.second << ">: " << problem;
  }
}

std::string check_url_case(const json& test) {
  const std::string input = test.at("input").get<std::string>();
  std::optional<whatwg::Url> base;
  if (test.at("base").is_string()) base = parse_exact(test["base"].get<std::string>(), nullptr);
  const bool expect_failure = test.value("failure", false);
  std::optional<whatwg::Url> url;
  if (!test.at("base").is_string() || base) url = parse_exact(input, base ? &*base : nullptr);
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
  std::string problem;
  for (const auto& [name, actual] : components) {
    if (!test.contains(name)) continue;
    const std::string expected = test[name].get<std::string>();
    if (actual != expected)
      problem.append(name).append(" is <").append(actual).append("> not <").append(expected).append(
          ">; ");
  }
  return problem;
}

// A domain case: the input as the host of an https URL, its expected host or failure. With
// `check_href`, the whole serialized URL must carry the expected host too.
std::string check_domain_case(const json& test, bool check_href) {
  const auto url = parse_exact("https://" + test.at("input").get<std::string>() + "/x", nullptr);
  if (test.at("output").is_null()) return url ? "host " + url->host() + ", expected failure" : "";
  const std::string expected = test["output"].get<std::string>();
  if (!url) return "failed, expected " + expected;
  if (url->host() != expected) return "host <" + url->host() + "> not <" + expected + ">";
  if (check_href && url->href() != "https://" + expected + "/x") {
    return "href is <" + url->href() + ">";
  }
  return "";
}

std::string check_toascii_case(const json& test) {
  return check_domain_case(test, false);
}

// Both the query and the fragment of a parsed URL are encoded as UTF-8: this program has no
// document encodings, so each case's other encodings ("big5", "shift_jis", ...) are not checked.
std::string check_percent_encoding_case(const json& test) {
  const std::string input = test.at("input").get<std::string>();
  const std::string expected = test.at("output").at("utf-8").get<std::string>();
  const auto url = parse_exact("https://doesnotmatter.invalid/?" + input + "#" + input, nullptr);
  if (!url) return "failed, expected query " + expected;
  std::string problem;
  if (url->search() != "?" + expected) problem += "search is <" + url->search() + ">; ";
  if (url->hash() != "#" + expected) problem += "hash is <" + url->hash() + ">; ";
  return problem;
}

std::string check_idna_case(const json& test) {
  return check_domain_case(test, true);
}

class UrlConformance : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const auto note = conformance::missing_folder_note()) GTEST_SKIP() << *note;
  }

  // Runs every case object of a conformance file through `check`, against the file's skip list.
  // A case whose key is none is not counted.
  template <class Key, class Check>
  void run_file(const char* file, const char* list, Key key_of, Check check) {
    SkipList skips(skip_file_, list);
    Tally tally;
    for (const json& test : read_json((conformance::folder() / "wpt" / file).string())) {
      if (!test.is_object()) continue;
      if (const std::optional<CaseKey> key = key_of(test)) record(tally, skips, *key, check(test));
    }
    skips.expect_all_seen();
    tally.print(list);
    EXPECT_GT(tally.total, 0);
  }

  // The key of a case that has no base.
  static std::optional<CaseKey> input_key(const json& test) {
    return CaseKey{test.at("input").get<std::string>(), "\x01null"};
  }

  json skip_file_ = read_json(URL_SKIP_LIST);
};

TEST_F(UrlConformance, UrlTestData) {
  run_file(
      "urltestdata.json", "urltestdata",
      [](const json& test) -> std::optional<CaseKey> {
        return CaseKey{test.at("input").get<std::string>(),
                       test.at("base").is_string() ? test["base"].get<std::string>() : "\x01null"};
      },
      check_url_case);
}

TEST_F(UrlConformance, ToAscii) {
  run_file("toascii.json", "toascii", input_key, check_toascii_case);
}

TEST_F(UrlConformance, PercentEncoding) {
  run_file("percent-encoding.json", "percent-encoding", input_key, check_percent_encoding_case);
}

TEST_F(UrlConformance, IdnaTestV2) {
  run_file(
      "IdnaTestV2.json", "IdnaTestV2",
      [](const json& test) -> std::optional<CaseKey> {
        // "https:///x" parses with host "x", so an empty domain cannot be checked through a URL.
        if (test.at("input").get<std::string>().empty()) return std::nullopt;
        return input_key(test);
      },
      check_idna_case);
}

}  // namespace
