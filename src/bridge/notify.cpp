#include "bridge/notify.hpp"

namespace pravela::bridge {
namespace {

// A continuation byte of UTF-8 (10xxxxxx) never starts a scalar value.
bool continues_sequence(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

}  // namespace

std::string first_scalar_values(std::string_view text, std::size_t limit) {
  // The channel hands over valid UTF-8 only (its JSON reader refuses anything else), so
  // counting the bytes that start a sequence counts scalar values.
  std::size_t seen = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (continues_sequence(text[at])) continue;
    if (seen == limit) return std::string(text.substr(0, at));
    ++seen;
  }
  return std::string(text);
}

shell::Status notify(shell::App& app, NotificationLimiter& limiter, std::string_view title,
                     std::string_view body) {
  if (!limiter.admit()) return shell::fail(std::string(kTooManyNotificationsText));
  return app.show_notification(first_scalar_values(title, kTitleLimit),
                               first_scalar_values(body, kBodyLimit));
}

}  // namespace pravela::bridge
