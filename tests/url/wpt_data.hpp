// Reading the Web Platform Tests data files (tests/url/conformance unless configured otherwise).
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pravela::url::testing {

// The file's JSON, or nothing when the conformance folder (or the file) is missing.
std::optional<nlohmann::json> load_wpt_file(const std::string& name);

// The data file is missing: a skip on a developer's clone, a failure in CI (CI is set), where a
// skipped conformance run would pass unnoticed. Call as `return missing_wpt_data(name);`.
void missing_wpt_data(const std::string& name);

// "name: passed/run passed" — the one line each conformance file reports.
void report(const std::string& name, int passed, int run);

// Cases the library cannot pass, keyed by the case's input, with the reason.
using Exceptions = std::map<std::string, std::string>;

// One data file's run: a case that fails must be listed with its reason, and a listed case that
// starts passing fails the test too, so the lists stay true.
struct Tally {
  explicit Tally(std::string name) : file(std::move(name)) {}
  std::string file;
  int run = 0;
  int passed = 0;
  std::vector<std::string> failures;          // not listed: real faults
  std::vector<std::string> stale_exceptions;  // listed but passing now

  void record(const std::string& input, const std::string& problem,
              const Exceptions& exceptions = {});
  // Reports the line and checks both lists.
  void finish() const;
};

}  // namespace pravela::url::testing
