// parse + href over the inputs that generate_inputs.js wrote, the same work url_bench.js asks
// of Node's URL. Prints "<set> <urls> <seconds-of-best-round> <checksum>" per set.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pravela/url/url.hpp"

namespace {

using Inputs = std::vector<std::pair<std::string, std::optional<std::string>>>;

// An entry is an array with the input text at index 0 and the base at index 1. Anything but a
// string at index 1, such as null, leaves the base empty, so ["/a", null] becomes {"/a", nullopt}.
Inputs read_set(const nlohmann::json& list) {
  Inputs inputs;
  for (const auto& entry : list) {
    std::optional<std::string> base;
    if (entry[1].is_string()) base = entry[1].get<std::string>();
    inputs.emplace_back(entry[0].get<std::string>(), std::move(base));
  }
  return inputs;
}

// Node parses the base text on every call too, so the base is parsed here each time as well.
std::size_t run(const Inputs& inputs, std::size_t& failures) {
  std::size_t checksum = 0;
  for (const auto& [input, base_text] : inputs) {
    std::optional<pravela::url::Url> url;
    if (base_text) {
      const auto base = pravela::url::parse(*base_text);
      // When the base does not parse, url stays empty and the input counts as a failure; it is not
      // tried again without a base.
      if (base) url = pravela::url::parse(input, &*base);
    } else {
      url = pravela::url::parse(input);
    }
    if (!url) {
      ++failures;
      continue;
    }
    // Adding up the href lengths makes the result depend on both the parse and the serialisation.
    // Equal inputs give equal sums in each round.
    checksum += url->href().size();
  }
  return checksum;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <inputs.json> [rounds]\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 2 ? std::stoi(argv[2]) : 7;
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::stringstream text;
  text << file.rdbuf();
  const auto sets = nlohmann::json::parse(text.str());
  for (const char* name : {"wpt", "realistic"}) {
    const Inputs inputs = read_set(sets[name]);
    std::size_t failures = 0;
    std::size_t checksum = run(inputs, failures);  // warm-up
    double best = std::numeric_limits<double>::infinity();
    for (int round = 0; round < rounds; ++round) {
      // Reset per round, so the count describes one pass: 3 bad inputs are reported as 3, not as
      // 24 after the warm-up and 7 rounds.
      failures = 0;
      const auto start = std::chrono::steady_clock::now();
      checksum = run(inputs, failures);
      const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
      // The fastest round is kept, as the one least disturbed by other load on the machine.
      best = std::min(best, elapsed.count());
    }
    std::printf("%s %zu %.9f %zu\n", name, inputs.size(), best, checksum);
    if (failures != 0) std::fprintf(stderr, "%s: %zu inputs did not parse\n", name, failures);
  }
  return 0;
}
