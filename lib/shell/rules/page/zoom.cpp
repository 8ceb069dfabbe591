#include "pravela/shell/rules/page/zoom.hpp"

#include <array>
#include <cmath>

#include <nlohmann/json.hpp>

namespace pravela::shell {
namespace {

constexpr std::array kSteps{0.25, 0.33, 0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                            1.25, 1.5,  1.75, 2.0,  2.5,  3.0, 4.0, 5.0};

// Levels come back from engines as doubles that are a hair off the step they were set to.
constexpr double kSameLevel = 0.001;

bool is_usable(double level) {
  return std::isfinite(level) && level >= kSteps.front() - kSameLevel &&
         level <= kSteps.back() + kSameLevel;
}

}  // namespace

std::span<const double> zoom_steps() {
  return kSteps;
}

double zoom_in(double level) {
  for (double step : kSteps) {
    if (step > level + kSameLevel) return step;
  }
  return kSteps.back();
}

double zoom_out(double level) {
  for (auto step = kSteps.rbegin(); step != kSteps.rend(); ++step) {
    if (*step < level - kSameLevel) return *step;
  }
  return kSteps.front();
}

Result<ZoomLevels> parse_zoom_levels(std::string_view text) {
  ZoomLevels levels;
  if (text.empty()) return levels;
  nlohmann::json document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return fail("the text is not JSON");
  if (!document.is_object()) return fail("the text is not a JSON object");
  for (const auto& [label, value] : document.items()) {
    if (label.empty() || !value.is_number()) continue;
    double level = value.get<double>();
    if (is_usable(level)) levels.emplace(label, level);
  }
  return levels;
}

std::string serialize_zoom_levels(const ZoomLevels& levels) {
  nlohmann::json document = nlohmann::json::object();
  for (const auto& [label, level] : levels) {
    if (!is_usable(level) || std::abs(level - kDefaultZoom) < kSameLevel) continue;
    document[label] = level;
  }
  // Labels are the program's own, but replace rather than throw on text that is not UTF-8.
  return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace pravela::shell
