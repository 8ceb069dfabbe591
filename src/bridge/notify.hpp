// System notifications asked for by the panel.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "bridge/notification_limiter.hpp"
#include "pravela/shell/app.hpp"
#include "pravela/shell/error.hpp"

namespace pravela::bridge {

inline constexpr std::size_t kTitleLimit = 120;
inline constexpr std::size_t kBodyLimit = 400;

// The first `limit` Unicode scalar values of a UTF-8 text, never a broken sequence, with
// nothing added where it was cut.
std::string first_scalar_values(std::string_view text, std::size_t limit);

// Shows the title and body, cut to their limits; the facility's error text passes through. One
// the limiter holds back is not shown and answers kTooManyNotificationsText, so the page learns
// it (its notification fires "error").
shell::Status notify(shell::App& app, NotificationLimiter& limiter, std::string_view title,
                     std::string_view body);

}  // namespace pravela::bridge
