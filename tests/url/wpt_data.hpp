// Reading the Web Platform Tests data files that sit next to the checkout.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace pravela::url::testing {

// The file's JSON, or nothing when the conformance folder (or the file) is missing.
std::optional<nlohmann::json> load_wpt_file(const std::string& name);

// "name: passed/run passed" — the one line each conformance file reports.
void report(const std::string& name, int passed, int run);

}  // namespace pravela::url::testing
