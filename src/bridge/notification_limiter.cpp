#include "bridge/notification_limiter.hpp"

#include <algorithm>
#include <utility>

namespace pravela::bridge {

NotificationLimiter::NotificationLimiter(Now now) : now_(std::move(now)) {}

bool NotificationLimiter::admit() {
  std::lock_guard lock(mutex_);
  const Clock::time_point now = now_();
  // Each notification shown pushes the refill one spacing further; the burst is spent once the
  // refill lies more than the burst's worth of spacings ahead.
  const Clock::time_point refilled = std::max(refilled_at_.value_or(now), now);
  if (refilled - now > kSpacing * (kBurst - 1)) return false;
  refilled_at_ = refilled + kSpacing;
  return true;
}

}  // namespace pravela::bridge
