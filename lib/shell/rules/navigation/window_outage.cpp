#include "pravela/shell/rules/navigation/window_outage.hpp"

#include <utility>

#include "pravela/url/url.hpp"

namespace pravela::shell {
namespace {

std::string site_of(const std::string& address) {
  std::optional<url::Url> parsed = url::parse(address);
  if (!parsed || parsed->hostname().empty()) return address;
  return parsed->hostname();
}

bool is_web_address(std::string_view address) {
  return address.starts_with("https:") || address.starts_with("http:");
}

std::string_view without_fragment(std::string_view address) {
  return address.substr(0, address.find('#'));
}

OutageStep timer_step(OutageStep::Timer timer, std::chrono::seconds delay = {}) {
  OutageStep step;
  step.timer = timer;
  step.delay = delay;
  return step;
}

}  // namespace

void WindowOutage::count_failure(const std::string& address) {
  state_.failed_address = address;
  state_.failures += 1;
  state_.retry_loading = false;
}

OutageStep WindowOutage::load_failed(const std::string& address, LoadFailureKind kind,
                                     FailedPage whose) {
  if (!is_web_address(address)) return {};
  if (kind == LoadFailureKind::Cancelled) {
    // A newer load took over, or the policy stopped this one: whatever shows stays.
    state_.retry_loading = false;
    return {};
  }
  std::optional<FailurePage> page = failure_page(kind, site_of(address), whose);
  if (!page) return {};
  page->way_back = way_back(address, home_);
  count_failure(address);
  failure_document_ = true;
  OutageStep step = timer_step(OutageStep::Timer::Start, retry_delay(state_.failures));
  step.failure_html = failure_page_html(*page, address);
  return step;
}

OutageStep WindowOutage::committed(std::string_view address, FailedPage whose,
                                   std::chrono::system_clock::time_point now) {
  std::optional<ServerAnswer> answer = std::exchange(answer_, std::nullopt);
  if (failure_document_) return {};  // the failure page itself
  if (answer && without_fragment(answer->address) == without_fragment(address) &&
      retries_server_answer(answer->status, answer->method, whose)) {
    // The view's address keeps the fragment the answer's lacks: a retry goes back to it.
    count_failure(std::string(address));
    OutageStep step = timer_step(OutageStep::Timer::Start,
                                 server_answer_delay(state_.failures, answer->retry_after, now));
    step.keeps_server_answer = true;
    return step;
  }
  state_ = {};
  return timer_step(OutageStep::Timer::Stop);
}

void WindowOutage::navigation_allowed(std::string_view target) {
  // The failure page's own load is not a web address; any web address is a load that replaces
  // it.
  if (!failure_document_ || !is_web_address(target)) return;
  failure_document_ = false;
  state_.retry_loading = true;
}

OutageStep WindowOutage::host_load() {
  if (!state_.failed_address) return {};
  // A window brought back right after the host's load must not load the old address over it.
  failure_document_ = false;
  state_.retry_loading = true;
  return timer_step(OutageStep::Timer::Stop);
}

std::optional<std::string> WindowOutage::retry(RetryTrigger trigger, bool network_available) {
  if (!retry_now(state_, trigger, network_available)) return std::nullopt;
  state_.retry_loading = true;
  return state_.failed_address;
}

}  // namespace pravela::shell
