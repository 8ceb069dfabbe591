/*
 * Reads a Retry-After value as a wait counted from the given moment. The value is either a number
 * of seconds or an HTTP date of fixed length, tried in that order. Anything else gives nothing,
 * and server_answer_delay then keeps to its own schedule.
 */
#include "pravela/shell/rules/navigation/retry_after.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace pravela::shell {
namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// "Sun, 06 Nov 1994 08:49:37 GMT": where each part starts, and the whole length.
constexpr std::size_t kDayAt = 5, kMonthAt = 8, kYearAt = 12, kHourAt = 17, kMinuteAt = 20,
                      kSecondAt = 23, kZoneAt = 26, kDateLength = 29;

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Digits only, all of `text`: no sign, no blanks, nothing after.
std::optional<std::int64_t> number(std::string_view text) {
  std::int64_t value = 0;
  // from_chars would accept a leading minus for a signed type, and the callers rely on never
  // getting a negative number.
  if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Fails on a number too large for 64 bits and on leftovers, as in "12x".
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<unsigned> month_of(std::string_view name) {
  for (unsigned i = 0; i < kMonths.size(); ++i) {
    if (kMonths[i] == name) return i + 1;
  }
  return std::nullopt;
}

std::optional<std::chrono::system_clock::time_point> http_date(std::string_view text) {
  using namespace std::chrono;
  // The length is checked first, so the fixed positions used here and below all lie within the
  // text.
  if (text.size() != kDateLength || text.substr(3, 2) != ", " ||
      text.substr(kZoneAt - 1) != " GMT") {
    return std::nullopt;
  }
  auto day = number(text.substr(kDayAt, 2));
  auto month = month_of(text.substr(kMonthAt, 3));
  auto year = number(text.substr(kYearAt, 4));
  auto hour = number(text.substr(kHourAt, 2));
  auto minute = number(text.substr(kMinuteAt, 2));
  auto second = number(text.substr(kSecondAt, 2));
  if (!day || !month || !year || !hour || !minute || !second) return std::nullopt;
  year_month_day date{std::chrono::year(static_cast<int>(*year)), std::chrono::month(*month),
                      std::chrono::day(static_cast<unsigned>(*day))};
  // The date check turns down days such as 31 February. Second 60 is let through for leap seconds,
  // and the sum carries it over: 23:59:60 becomes midnight of the next day.
  if (!date.ok() || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  return sys_days(date) + hours(*hour) + minutes(*minute) + seconds(*second);
}

}  // namespace

std::optional<std::chrono::seconds> retry_after_wait(std::string_view value,
                                                     std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  value = trimmed(value);
  if (std::optional<std::int64_t> delay = number(value)) return seconds(*delay);
  std::optional<system_clock::time_point> at = http_date(value);
  if (!at) return std::nullopt;
  // A date already past means no wait, not a negative one.
  if (*at <= now) return seconds(0);
  // Rounded up so that the wait never ends before the date: 1.2 s left gives 2 s.
  return ceil<seconds>(*at - now);
}

}  // namespace pravela::shell
