/*
 * Keeps one connection to the taskbar's COM object, made by the first set and used again by later
 * ones, so COM has to be started on the calling thread. Each set makes its icon anew and lets it
 * go on return.
 */
#include "desktop/taskbar_overlay.hpp"

#include <shobjidl.h>

#include "common/com_ptr.hpp"
#include "common/icons.hpp"
#include "common/wide.hpp"

namespace pravela::shell::windows {
namespace {

class SystemTaskbarOverlay final : public TaskbarOverlay {
 public:
  Status set(HWND window, const std::optional<RgbaImage>& overlay) override {
    if (Status ready = connect(); !ready) return ready;
    // Stays empty when there is no overlay, and the null handle is what clears the button.
    IconHandle icon;
    if (overlay) {
      Result<IconHandle> made = icon_from_image(*overlay);
      if (!made) return fail("the overlay icon is unusable: " + made.error().text);
      icon = std::move(*made);
    }
    // The taskbar keeps its own copy of the icon: ours may go after the call.
    HRESULT result = taskbar_->SetOverlayIcon(window, icon.get(), overlay ? L"" : nullptr);
    if (FAILED(result)) return fail("the taskbar refused the overlay: " + hresult_text(result));
    return {};
  }

 private:
  Status connect() {
    if (taskbar_) return {};
    HRESULT result = CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_ITaskbarList3, reinterpret_cast<void**>(taskbar_.out()));
    // ITaskbarList requires HrInit before its other methods. If it fails the pointer is reset, or
    // the next call would take the object for ready instead of trying again.
    if (SUCCEEDED(result)) result = taskbar_->HrInit();
    if (FAILED(result)) {
      taskbar_.reset();
      return fail("the taskbar cannot be reached: " + hresult_text(result));
    }
    return {};
  }

  ComPtr<ITaskbarList3> taskbar_;
};

}  // namespace

TaskbarOverlay& system_taskbar_overlay() {
  static SystemTaskbarOverlay overlay;
  return overlay;
}

}  // namespace pravela::shell::windows
