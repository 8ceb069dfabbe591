// The Window handle of the Windows shell: a label, resolved on the UI thread at every call.
#pragma once

#include <string>

#include "pravela/shell/window.hpp"

namespace pravela::shell::windows {

class WindowTable;
struct WindowEntry;

class WindowHandle final : public Window {
 public:
  WindowHandle(WindowTable& table, std::string label);

  const std::string& label() const override { return label_; }
  std::optional<std::string> webview_label() const override { return label_; }

  Status show() override;
  Status hide() override;
  Status unminimize() override;
  Status set_focus() override;
  Status maximize() override;
  Status unmaximize() override;

  Result<bool> is_visible() override;
  Result<bool> is_minimized() override;
  Result<bool> is_maximized() override;

  Result<PhysicalPosition> outer_position() override;
  Result<PhysicalSize> inner_size() override;
  Status set_position(PhysicalPosition position) override;
  Status set_inner_size(PhysicalSize size) override;
  Status set_title(std::string_view title) override;

  Status set_webview_visible(bool visible) override;
  Status navigate(const url::Url& target) override;
  Status set_overlay_icon(const std::optional<RgbaImage>& overlay) override;

 private:
  // Runs the operation on the UI thread with the window's entry, or answers that it is gone.
  template <class Answer, class Operation>
  Answer with_entry(Operation operation);

  WindowTable& table_;
  std::string label_;
};

}  // namespace pravela::shell::windows
