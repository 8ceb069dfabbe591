/*
 * Holds the fake windows as entries in the app's maps and gives the program handles that store
 * only a label and a reference to the app. Operations on a handle go through change() or query(),
 * which log the call, find the window, check for an injected failure and only then touch the
 * state. build_window() creates the entry and close_window() removes it, so a handle may outlive
 * its window but not the app.
 */
#include <algorithm>

#include "internal.hpp"

namespace pravela::shell::fake {
namespace {

// Carries no data: only the identity of the pointer matters, which tells whether two views share
// an environment.
class FakeEnvironment final : public WebViewEnvironment {};

constexpr LogicalSize kDefaultInnerSize{800, 600};

PhysicalSize to_physical(LogicalSize size, std::uint32_t scale) {
  return {size.width * scale, size.height * scale};
}

PhysicalPosition to_physical(LogicalPosition position, std::uint32_t scale) {
  // The factor is made signed because positions can be negative: -10 at scale 2 must become -20,
  // and an unsigned factor could turn the product into a huge positive number.
  auto factor = static_cast<std::int32_t>(scale);
  return {position.x * factor, position.y * factor};
}

std::string describe(bool value) {
  return value ? "true" : "false";
}

}  // namespace

// A handle that resolves its label at every call, as the real shell's do: once the window is
// gone every operation fails, and a new window with the same label is reached again.
class FakeWindow final : public Window {
 public:
  FakeWindow(FakeApp& app, std::string label) : app_(app), label_(std::move(label)) {}

  const std::string& label() const override { return label_; }
  // Answers from the map without logging, and is not subject to injected failures.
  std::optional<std::string> webview_label() const override {
    if (app_.windows_.find(label_) == app_.windows_.end()) return std::nullopt;
    return label_;
  }

  Status show() override {
    return change("show", {}, [](FakeWindowState& w) { w.visible = true; });
  }
  Status hide() override {
    // Hiding also drops the focus, in keeping with set_focus, which refuses a hidden window.
    return change("hide", {}, [](FakeWindowState& w) {
      w.visible = false;
      w.focused = false;
    });
  }
  Status unminimize() override {
    return change("unminimize", {}, [](FakeWindowState& w) { w.minimized = false; });
  }
  // As on the desktop shells: focus never shows a window, and a hidden one is refused.
  Status set_focus() override {
    // change() reports only a missing window or an injected failure, so the refusal of a hidden
    // window is carried out of the callback in this flag. It starts as true so that an error from
    // change() is returned unaltered.
    bool shown = true;
    Status done = change("set_focus", {}, [&](FakeWindowState& w) {
      shown = w.visible;
      if (!shown) return;
      // Focus is cleared everywhere first, this window included, and then set on this one, so that
      // one window at most has it.
      for (auto& [label, other] : app_.windows_) other.focused = false;
      w.focused = true;
    });
    if (done && !shown) return shell::fail("window " + label_ + " is not shown");
    return done;
  }
  Status maximize() override {
    return change("maximize", {}, [](FakeWindowState& w) { w.maximized = true; });
  }
  Status unmaximize() override {
    return change("unmaximize", {}, [](FakeWindowState& w) { w.maximized = false; });
  }

  Result<bool> is_visible() override {
    return query("is_visible", [](const FakeWindowState& w) { return w.visible; });
  }
  Result<bool> is_minimized() override {
    return query("is_minimized", [](const FakeWindowState& w) { return w.minimized; });
  }
  Result<bool> is_maximized() override {
    return query("is_maximized", [](const FakeWindowState& w) { return w.maximized; });
  }
  Result<PhysicalPosition> outer_position() override {
    return query("outer_position", [](const FakeWindowState& w) { return w.position; });
  }
  Result<PhysicalSize> inner_size() override {
    return query("inner_size", [](const FakeWindowState& w) { return w.inner_size; });
  }

  Status set_position(PhysicalPosition position) override {
    auto arguments = std::to_string(position.x) + "," + std::to_string(position.y);
    return change("set_position", arguments, [&](FakeWindowState& w) { w.position = position; });
  }
  Status set_inner_size(PhysicalSize size) override {
    auto arguments = std::to_string(size.width) + "," + std::to_string(size.height);
    return change("set_inner_size", arguments, [&](FakeWindowState& w) {
      // The window system keeps a window at least at its minimum size.
      PhysicalSize minimum = w.min_inner_size.value_or(PhysicalSize{});
      // Each side is raised on its own: with a minimum of 400x300, a request for 200x500 gives
      // 400x500. The log keeps the size asked for, not the size applied.
      w.inner_size = {std::max(size.width, minimum.width), std::max(size.height, minimum.height)};
    });
  }
  Status set_title(std::string_view title) override {
    return change("set_title", std::string(title), [&](FakeWindowState& w) { w.title = title; });
  }
  Status set_webview_visible(bool visible) override {
    return change("set_webview_visible", describe(visible),
                  [&](FakeWindowState& w) { w.webview_visible = visible; });
  }
  Status navigate(const url::Url& target) override {
    // Tasks that the navigation hook spawns wait until the new address is in place.
    FakeApp::EventScope scope(app_);
    // The empty change is there for its checks: it logs the call and fails for a missing window or
    // an injected failure before the hook is asked.
    Status done = change("navigate", target.href(), [](FakeWindowState&) {});
    if (!done) return done;
    // The shell's own loads pass through the window's navigation hook like any other.
    NavigationHook hook = app_.windows_.at(label_).spec.on_navigation;
    // A cancelled navigation still answers success; the window just keeps its address.
    if (hook && hook(target) == NavigationAnswer::Cancel) return {};
    if (FakeWindowState* state = app_.window(label_)) state->url = target;
    return {};
  }
  Status set_overlay_icon(const std::optional<RgbaImage>& overlay) override {
    std::string arguments =
        overlay ? std::to_string(overlay->width) + "x" + std::to_string(overlay->height) : "none";
    return change("set_overlay_icon", arguments, [&](FakeWindowState& w) { w.overlay = overlay; });
  }

 private:
  template <class Change>
  Status change(std::string_view operation, std::string arguments, Change&& apply) {
    // Logged before the checks, so failed calls appear too. A missing window is reported before
    // injected failures are consulted, so such a call does not use up a limited failure.
    app_.record(label_, std::string(operation), std::move(arguments));
    FakeWindowState* state = app_.window(label_);
    if (!state) return shell::fail(gone_text(label_));
    if (Status failed = app_.injected_failure(label_, operation); !failed) return failed;
    apply(*state);
    return {};
  }

  // The result type follows from the reader: a lambda answering a bool gives Result<bool>. The
  // readers used here return by value, so the caller gets a copy that later changes do not affect.
  template <class Read>
  auto query(std::string_view operation, Read&& read)
      -> Result<std::invoke_result_t<Read&, const FakeWindowState&>> {
    app_.record(label_, std::string(operation));
    FakeWindowState* state = app_.window(label_);
    if (!state) return shell::fail(gone_text(label_));
    if (Status failed = app_.injected_failure(label_, operation); !failed) {
      return failure_of(failed);
    }
    return read(*state);
  }

  FakeApp& app_;
  std::string label_;
};

// The pointer stays good while other windows are added or removed, since std::map does not move
// its entries, but not once this window is closed.
FakeWindowState* FakeApp::window(std::string_view label) {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : &found->second;
}

std::vector<std::string> FakeApp::window_labels() const {
  std::vector<std::string> labels;
  for (const auto& [label, state] : windows_) labels.push_back(label);
  return labels;
}

std::shared_ptr<const WebViewEnvironment> FakeApp::environment_of(std::string_view label) {
  auto found = environments_.find(label);
  return found == environments_.end() ? nullptr : found->second;
}

std::shared_ptr<Window> FakeApp::find_window(std::string_view label) {
  if (!window(label)) return nullptr;
  // Each call makes a new handle, so two handles to one window differ as pointers yet act on the
  // same state.
  return std::make_shared<FakeWindow>(*this, std::string(label));
}

Result<std::shared_ptr<Window>> FakeApp::build_window(WindowSpec spec) {
  record("app", "build_window", spec.label);
  if (Status failed = injected_failure("app", "build_window"); !failed) {
    return failure_of(failed);
  }
  if (spec.label.empty()) return shell::fail("a window needs a label");
  // The checks come before the first write to the maps, so a refused build leaves the existing
  // windows as they were.
  if (window(spec.label)) return shell::fail("a window labelled " + spec.label + " exists");

  FakeWindowState state;
  state.label = spec.label;
  state.url = spec.initial_url;
  state.title = spec.title;
  state.visible = spec.visible;
  // Sizes in the spec are logical: without one, scale 2 gives 1600x1200 physical pixels from the
  // 800x600 default. A later change of scale does not touch windows already built.
  state.inner_size = to_physical(spec.inner_size.value_or(kDefaultInnerSize), scale_);
  if (spec.min_inner_size) state.min_inner_size = to_physical(*spec.min_inner_size, scale_);
  if (spec.position) state.position = to_physical(*spec.position, scale_);
  // A popup's view shares the environment of the view that asked for it.
  environments_[spec.label] =
      spec.environment ? spec.environment : std::make_shared<FakeEnvironment>();
  // The spec is moved last, after the fields above and the environment have been read from it.
  state.spec = std::move(spec);
  // Copied because the state is moved into the map on the next line, while the handle still needs
  // the label.
  std::string label = state.label;
  windows_.emplace(label, std::move(state));
  return std::shared_ptr<Window>(std::make_shared<FakeWindow>(*this, label));
}

// The label must not refer to the string inside the window's own entry: that is destroyed by the
// first erase, and the label is read again afterwards. fire_window_event passes its own copy.
void FakeApp::close_window(const std::string& label) {
  windows_.erase(label);
  environments_.erase(label);
  closed_.push_back(label);
}

}  // namespace pravela::shell::fake
