// Pieces the fake's files share, not part of its test-facing header.
#pragma once

#include <string>
#include <thread>

#include "pravela/shell/fake/fake_shell.hpp"

namespace pravela::shell::fake {

// Holds the fake "inside an event": tasks spawned meanwhile wait until the outermost event has
// returned, as they would wait for a worker.
class FakeApp::EventScope {
 public:
  explicit EventScope(FakeApp& app) : app_(app) { ++app_.event_depth_; }
  ~EventScope() {
    --app_.event_depth_;
    app_.drain_if_immediate();
  }
  EventScope(const EventScope&) = delete;
  EventScope& operator=(const EventScope&) = delete;

 private:
  FakeApp& app_;
};

// The test thread is the UI thread; jobs posted to it join the task queue.
class FakeApp::FakeUi final : public UiThread {
 public:
  explicit FakeUi(FakeApp& app) : app_(app), owner_(std::this_thread::get_id()) {}
  bool is_current() const override { return std::this_thread::get_id() == owner_; }
  bool post(std::function<void()> job) override {
    app_.tasks_.push_back(std::move(job));
    return true;
  }

 private:
  FakeApp& app_;
  std::thread::id owner_;
};

std::string gone_text(std::string_view label);

Result<RgbaImage> decode_png_rgba(std::span<const unsigned char> png);

}  // namespace pravela::shell::fake
