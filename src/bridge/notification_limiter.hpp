// How many notifications a page may show: a burst, then a steady trickle. A page that creates
// them in a loop would otherwise bury the desktop under hundreds, each shown for seconds.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

namespace pravela::bridge {

inline constexpr std::string_view kTooManyNotificationsText =
    "notificação não mostrada: notificações demais em pouco tempo";

class NotificationLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  // A panel that comes back online may announce a handful of things at once; beyond that,
  // one more every kSpacing.
  static constexpr std::size_t kBurst = 10;
  static constexpr std::chrono::milliseconds kSpacing{2'000};

  explicit NotificationLimiter(Now now = Clock::now);

  // Whether one more notification may be shown now; it is counted when it may. Safe from any
  // thread: the commands run on several workers at once.
  bool admit();

 private:
  Now now_;
  std::mutex mutex_;
  // When the burst is whole again (nullopt: it has never been used).
  std::optional<Clock::time_point> refilled_at_;
};

}  // namespace pravela::bridge
