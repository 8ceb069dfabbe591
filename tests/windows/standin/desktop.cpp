// The desktop around the program, recorded: the notification area (tray icon and notifications),
// the taskbar's overlay and the default handlers. The program's imports of Shell_NotifyIconW,
// ShellExecuteExW and CoCreateInstance are pointed here when the stand-in loads, as the Linux
// end-to-end world puts recording services and handlers around the program. Nothing is shown or
// launched: Wine's own notification area and browser are not what the tests are about.
#include "standin.hpp"
// After windows.h, which standin.hpp brings.
#include <shellapi.h>
#include <shobjidl.h>

#include <cstring>

namespace standin {
namespace {

using NotifyIcon = BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAW);
using ShellExecute = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);
using CreateInstance = HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);

// Redirects three imports of the running executable to functions that write events to the log.
// record_desktop patches the import table once; from then on tray, launch and object creation
// calls land in notify_icon, shell_execute and create_instance, which answers for the taskbar
// itself and passes other classes to original_create. notify_icon also keeps the window and
// message the program registered, and tray_click needs them to post a click back. Calls made by
// other modules, or through GetProcAddress, do not pass through the patched table.
CreateInstance original_create = nullptr;

// Where the tray icon's messages go, for the test's clicks.
HWND tray_window = nullptr;
UINT tray_message = 0;

BOOL WINAPI notify_icon(DWORD message, PNOTIFYICONDATAW data) {
  if (data == nullptr) return FALSE;
  // Indexed by the NIM_ value, so the order must stay: NIM_ADD is 0, NIM_MODIFY 1, NIM_DELETE 2,
  // NIM_SETFOCUS 3 and NIM_SETVERSION 4.
  static const char* const kNames[] = {"add", "modify", "delete", "focus", "version"};
  Json event{{"e", "tray"},
             {"message", message < 5 ? kNames[message] : "?"},
             {"id", data->uID},
             {"flags", data->uFlags}};
  // A text field of the structure counts just when its flag is set; without the flag it may hold
  // leftovers, so the event omits it.
  if (data->uFlags & NIF_TIP) event["tip"] = utf8(data->szTip);
  if (data->uFlags & NIF_INFO) {
    event["title"] = utf8(data->szInfoTitle);
    event["body"] = utf8(data->szInfo);
  }
  // Window and message are taken together, so that they belong to the same registration. A later
  // call without this flag, such as a change of tip, leaves them as they were.
  if (data->uFlags & NIF_MESSAGE) {
    tray_window = data->hWnd;
    tray_message = data->uCallbackMessage;
  }
  record(event);
  return TRUE;
}

// Answers success so that the program carries on as if the handler had started; the structure
// stays as the caller filled it.
BOOL WINAPI shell_execute(SHELLEXECUTEINFOW* info) {
  if (info == nullptr) return FALSE;
  record({{"e", "opened"},
          {"verb", utf8(info->lpVerb)},
          {"file", utf8(info->lpFile)},
          {"parameters", utf8(info->lpParameters)}});
  return TRUE;
}

// The taskbar, as far as the program uses it: the overlay.
class Taskbar final : public ITaskbarList3 {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    // The four interfaces form one inheritance chain, so a single pointer serves them all. A
    // request for a later one, such as ITaskbarList4, gets E_NOINTERFACE.
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_ITaskbarList) ||
        IsEqualIID(id, IID_ITaskbarList2) || IsEqualIID(id, IID_ITaskbarList3)) {
      *object = static_cast<ITaskbarList3*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The new count is kept in a local because the member is gone after the delete.
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  // Must succeed: clients call it before any other method, and one that checks the result would
  // stop here.
  HRESULT STDMETHODCALLTYPE HrInit() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetProgressValue(HWND, ULONGLONG, ULONGLONG) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetProgressState(HWND, TBPFLAG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return E_NOTIMPL; }
  // A null icon removes the overlay, which is logged as "set" false and without a size.
  HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND window, HICON icon, LPCWSTR) override {
    Json event{{"e", "overlay"}, {"set", icon != nullptr}};
    ICONINFO info{};
    // GetIconInfo makes new bitmaps that the caller owns, hence the DeleteObject calls below;
    // without them each overlay change would leak GDI objects.
    if (icon != nullptr && GetIconInfo(icon, &info)) {
      BITMAP bitmap{};
      // A monochrome icon has no colour bitmap; GetObjectW then answers 0 and the size is left
      // out. A 16 by 16 colour icon gives [16, 16].
      if (GetObjectW(info.hbmColor, sizeof bitmap, &bitmap) != 0) {
        event["size"] = {bitmap.bmWidth, bitmap.bmHeight};
      }
      if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
      if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
    }
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    event["window"] = utf8(title);
    record(event);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override { return E_NOTIMPL; }

 private:
  std::atomic<ULONG> references_{1};
};

HRESULT WINAPI create_instance(REFCLSID kind, LPUNKNOWN outer, DWORD context, REFIID id,
                               LPVOID* object) {
  // A null object pointer goes on to the real function, which reports the error itself.
  if (IsEqualCLSID(kind, CLSID_TaskbarList) && object != nullptr) {
    auto* taskbar = new Taskbar();
    HRESULT result = taskbar->QueryInterface(id, object);
    // Drops the creation reference. On success the count went 1, 2, 1 and the caller holds the
    // last one; if the interface was refused it falls to 0 and the object is deleted.
    taskbar->Release();
    return result;
  }
  return original_create(kind, outer, context, id, object);
}

// Points the executable's import of `name` at `replacement`; answers the one it had.
void* redirect_import(const char* name, void* replacement) {
  // A null name means the executable of the process, not the DLL this code is in.
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return nullptr;
  for (auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       module->Name != 0; ++module) {
    // Two parallel arrays describe a module's imports: this one keeps the names, while the loader
    // has overwritten the other with addresses. The name is therefore sought here and the slot at
    // the same position is patched.
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      // An import by ordinal carries a number where the others have the offset of a name, so it
      // must be skipped before that offset is followed.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* by_name = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), name) != 0) continue;
      DWORD was = 0;
      // The table may lie in read-only memory, where the write would fault. The old protection is
      // put back afterwards; that call needs somewhere to store a previous value too, so it reuses
      // the variable.
      VirtualProtect(&slots->u1.Function, sizeof(void*), PAGE_READWRITE, &was);
      void* previous = reinterpret_cast<void*>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof(void*), was, &was);
      return previous;
    }
  }
  return nullptr;
}

}  // namespace

void record_desktop() {
  // A second pass would find create_instance already in the slot and save it as original_create,
  // and passing a call on would then recurse without end.
  static bool done = false;
  if (done) return;
  done = true;
  redirect_import("Shell_NotifyIconW", reinterpret_cast<void*>(&notify_icon));
  redirect_import("ShellExecuteExW", reinterpret_cast<void*>(&shell_execute));
  original_create = reinterpret_cast<CreateInstance>(
      redirect_import("CoCreateInstance", reinterpret_cast<void*>(&create_instance)));
  // The executable may not import the function by name. The fallback is this DLL's own import,
  // which the patch leaves alone.
  if (original_create == nullptr) original_create = &CoCreateInstance;
}

bool tray_click(UINT event) {
  if (tray_window == nullptr) return false;
  POINT at{40, 40};
  // Packed as for NOTIFYICON_VERSION_4: the position in wParam, the event in the low word of
  // lParam and the icon id, fixed at 1, in the high word. WM_CONTEXTMENU (0x7B) gives 0x0001007B.
  // True means that the message was queued, not that the program has handled it.
  return PostMessageW(tray_window, tray_message, MAKEWPARAM(at.x, at.y), MAKELPARAM(event, 1)) !=
         FALSE;
}

}  // namespace standin
