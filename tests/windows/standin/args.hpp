// The event arguments the stand-in raises: what the test set, and what the program answered,
// read back after the handlers ran.
#pragma once

#include <functional>
#include <optional>

#include "standin.hpp"

namespace standin {

// These COM objects carry an event's data to the program's handlers and hold whatever the handlers
// set. The raising code fills the public fields, raises the event and then reads the same fields
// back, so most getters and setters are thin doors to shared state. Arguments that may be answered
// late also derive from Deferrable: the raiser calls settle after the handlers, and the answer
// runs there or when the last open deferral completes. Objects are made with new and given up with
// Release. The macro forms both template arguments from one interface name.
#define STANDIN_COM(Name) Com<Name##Stub, offers_##Name>

// Works once: the first Complete runs the callback. Releasing the object without Complete does not
// run it, so the answer of the arguments stays pending.
class Deferral final : public STANDIN_COM(ICoreWebView2Deferral) {
 public:
  explicit Deferral(std::function<void()> done) : done_(std::move(done)) {}
  HRESULT STDMETHODCALLTYPE Complete() override {
    if (!done_) return E_FAIL;  // completed twice
    // Taken out and cleared before the call, so a Complete made while the callback runs already
    // gets E_FAIL. A moved-from std::function has no guaranteed state, hence the explicit nullptr.
    auto done = std::move(done_);
    done_ = nullptr;
    done();
    return S_OK;
  }

 private:
  // Empty once completed, which makes it the "already done" mark as well.
  std::function<void()> done_;
};

// Arguments that may be deferred: the answer counts when the handlers returned with no deferral
// taken, or when the last one taken completes.
class Deferrable {
 public:
  // After the handlers ran: runs `answer` now, or when the deferrals complete.
  void settle(std::function<void()> answer) {
    // Stored before the count is looked at, because finish takes the answer from this member.
    answer_ = std::move(answer);
    settled_ = true;
    // Zero means that no deferral was taken or that all were completed inside the handlers. Either
    // way the answer runs before settle returns.
    if (open_ == 0) finish();
  }
  // Each call hands out a deferral of its own. With two taken, open_ is 2; the first Complete
  // brings it to 1 and nothing happens, the second to 0 and the answer runs.
  HRESULT defer(ICoreWebView2Deferral** out) {
    if (out == nullptr) return E_POINTER;
    ++open_;
    taken_ = true;
    // Each open deferral holds its own reference, since the raising code releases the arguments
    // right after settle.
    IUnknown* keep = self();
    keep->AddRef();
    *out = new Deferral([this, keep] {
      // The count can reach zero while handlers are still running, and a later handler may take
      // another deferral. Without settled_ this would finish too early; settle then does it
      // instead.
      if (--open_ == 0 && settled_) finish();
      // Must stay last: it may destroy the arguments, and with them the members that finish uses.
      keep->Release();
    });
    return S_OK;
  }
  // Tells whether a deferral was ever taken, not whether one is still open: it stays true after
  // Complete.
  bool deferred() const { return taken_; }

 protected:
  // Protected, so the arguments cannot be deleted through this base; their life is governed by the
  // reference count.
  virtual ~Deferrable() = default;
  // This base has no reference count of its own, so the derived class lends its COM identity.
  virtual IUnknown* self() = 0;  // kept alive while a deferral is open

 private:
  // Runs a stored answer once. The callback moves to a local first, so a nested call finds answer_
  // empty and returns.
  void finish() {
    if (!answer_) return;
    auto answer = std::move(answer_);
    answer_ = nullptr;
    answer();
  }
  // Deferrals taken and not yet completed.
  int open_ = 0;
  // Set once the handlers have returned and the answer callback is stored.
  bool settled_ = false;
  bool taken_ = false;
  std::function<void()> answer_;
};

// The raiser reads cancel after the handlers return; there is no deferral here. The
// frame-navigation command uses this class too and leaves redirected, id and kind at their
// defaults.
class NavigationStartingArgs final : public STANDIN_COM(ICoreWebView2NavigationStartingEventArgs3) {
 public:
  std::wstring uri;
  bool user = false, redirected = false;
  UINT64 id = 0;
  COREWEBVIEW2_NAVIGATION_KIND kind = COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT;
  bool cancel = false;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return give(uri, out); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* out) override { return give_bool(user, out); }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* out) override {
    return give_bool(redirected, out);
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* out) override { return give_bool(cancel, out); }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    // Any nonzero BOOL counts as true: a 2 is stored as true and read back as TRUE, which is 1.
    cancel = value != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* out) override {
    *out = id;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationKind(COREWEBVIEW2_NAVIGATION_KIND* out) override {
    *out = kind;
    return S_OK;
  }
};

// The runtime's question before it hands an address to the system: the program may cancel.
class LaunchingArgs final : public STANDIN_COM(ICoreWebView2LaunchingExternalUriSchemeEventArgs) {
 public:
  std::wstring uri, origin;
  bool user = false;
  bool cancel = false;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return give(uri, out); }
  HRESULT STDMETHODCALLTYPE get_InitiatingOrigin(LPWSTR* out) override { return give(origin, out); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* out) override { return give_bool(user, out); }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* out) override { return give_bool(cancel, out); }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancel = value != FALSE;
    return S_OK;
  }
};

class SourceChangedArgs final : public STANDIN_COM(ICoreWebView2SourceChangedEventArgs) {
 public:
  // The raiser must clear this for a move within the same document, such as a change of fragment.
  bool new_document = true;
  HRESULT STDMETHODCALLTYPE get_IsNewDocument(BOOL* out) override {
    return give_bool(new_document, out);
  }
};

class ContentLoadingArgs final : public STANDIN_COM(ICoreWebView2ContentLoadingEventArgs) {
 public:
  // Programs match the events of one navigation by this id, so the raiser has to give the same
  // value to the starting, loading and completed arguments.
  UINT64 id = 0;
  // Fixed answer: a program cannot learn of an error page from this event.
  HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* out) override { return give_bool(false, out); }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* out) override {
    *out = id;
    return S_OK;
  }
};

class DomContentLoadedArgs final : public STANDIN_COM(ICoreWebView2DOMContentLoadedEventArgs) {
 public:
  UINT64 id = 0;
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* out) override {
    *out = id;
    return S_OK;
  }
};

class NavigationCompletedArgs final
    : public STANDIN_COM(ICoreWebView2NavigationCompletedEventArgs) {
 public:
  bool success = true;
  // Not tied to success in this class: for a failure the raiser has to set both fields.
  COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
  UINT64 id = 0;
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* out) override { return give_bool(success, out); }
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* out) override {
    *out = status;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* out) override {
    *out = id;
    return S_OK;
  }
};

class WebMessageArgs final : public STANDIN_COM(ICoreWebView2WebMessageReceivedEventArgs) {
 public:
  std::wstring source, json;
  std::optional<std::wstring> text;  // when the message is a string
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override { return give(source, out); }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* out) override { return give(json, out); }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* out) override {
    // No text means the message was not a string, which is answered with null and E_INVALIDARG. An
    // empty string is still a text and succeeds.
    if (!text) {
      *out = nullptr;
      return E_INVALIDARG;
    }
    return give(*text, out);
  }
};

class WindowFeatures final : public STANDIN_COM(ICoreWebView2WindowFeatures) {
 public:
  // RECT serves as four plain numbers here, so right and bottom are sizes, not edges: {100, 50,
  // 400, 300} is a window at 100, 50 that is 400 wide and 300 high.
  std::optional<RECT> place;  // left, top, width, height
  // Position and size are given together or not at all, so this and get_HasSize answer alike.
  HRESULT STDMETHODCALLTYPE get_HasPosition(BOOL* out) override {
    return give_bool(place.has_value(), out);
  }
  HRESULT STDMETHODCALLTYPE get_HasSize(BOOL* out) override {
    return give_bool(place.has_value(), out);
  }
  HRESULT STDMETHODCALLTYPE get_Left(UINT32* out) override { return give_part(&RECT::left, out); }
  HRESULT STDMETHODCALLTYPE get_Top(UINT32* out) override { return give_part(&RECT::top, out); }
  HRESULT STDMETHODCALLTYPE get_Width(UINT32* out) override { return give_part(&RECT::right, out); }
  HRESULT STDMETHODCALLTYPE get_Height(UINT32* out) override {
    return give_part(&RECT::bottom, out);
  }

 private:
  // The member pointer picks the number, so four getters share one body. Without a place the
  // answer is 0. A negative left goes through the unsigned type: -8 leaves as 4294967288 and is -8
  // again once cast to a signed 32-bit number.
  HRESULT give_part(LONG RECT::*part, UINT32* out) {
    *out = place ? static_cast<UINT32>((*place).*part) : 0;
    return S_OK;
  }
};

// The program answers with put_NewWindow and put_Handled, at once or under a deferral, so both
// fields are final only when the settle callback runs.
class NewWindowArgs final : public STANDIN_COM(ICoreWebView2NewWindowRequestedEventArgs),
                            public Deferrable {
 public:
  std::wstring uri;
  bool user = false, handled = false;
  ICoreWebView2* new_window = nullptr;  // with a reference
  // Owned through the reference it was created with. The raiser may fill in its place directly
  // before the event goes out.
  WindowFeatures* features = new WindowFeatures();
  ~NewWindowArgs() override {
    if (new_window != nullptr) new_window->Release();
    features->Release();
  }
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return give(uri, out); }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* view) override {
    // The new view is referenced before the old one is released, so setting the same view twice
    // cannot drop its last reference in between. Null clears the field.
    if (view != nullptr) view->AddRef();
    if (new_window != nullptr) new_window->Release();
    new_window = view;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** out) override {
    *out = new_window;
    // The caller gets a reference of its own, or null when no view was set.
    if (new_window != nullptr) new_window->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* out) override { return give_bool(handled, out); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* out) override { return give_bool(user, out); }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** out) override { return defer(out); }
  HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures** out) override {
    features->AddRef();
    *out = features;
    return S_OK;
  }

 protected:
  // Converts through the COM base; Deferrable itself is not an IUnknown.
  IUnknown* self() override { return this; }
};

class PermissionArgs final : public STANDIN_COM(ICoreWebView2PermissionRequestedEventArgs),
                             public Deferrable {
 public:
  std::wstring uri;
  COREWEBVIEW2_PERMISSION_KIND kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
  bool user = false;
  // Stays at the default when no handler decides, which the recorded answer then shows.
  COREWEBVIEW2_PERMISSION_STATE state = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return give(uri, out); }
  HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* out) override {
    *out = kind;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* out) override { return give_bool(user, out); }
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* out) override {
    *out = state;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE value) override {
    state = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** out) override { return defer(out); }

 protected:
  IUnknown* self() override { return this; }
};

class ProcessFailedArgs final : public STANDIN_COM(ICoreWebView2ProcessFailedEventArgs) {
 public:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind = COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED;
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* out) override {
    *out = kind;
    return S_OK;
  }
};

class KeyPressedArgs final : public STANDIN_COM(ICoreWebView2AcceleratorKeyPressedEventArgs) {
 public:
  COREWEBVIEW2_KEY_EVENT_KIND kind = COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN;
  UINT key = 0;
  bool handled = false;
  HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* out) override {
    *out = kind;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* out) override {
    *out = key;
    return S_OK;
  }
  // The same for each key and kind. In the layout of a Win32 key message's lParam, 1 is a repeat
  // count of one with the scan code and flags at zero.
  HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* out) override {
    *out = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* out) override { return give_bool(handled, out); }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value != FALSE;
    return S_OK;
  }
};

// The program may keep this object after the event. finish_download sets its state and path and
// then raises StateChanged on it.
class DownloadOperation final : public STANDIN_COM(ICoreWebView2DownloadOperation) {
 public:
  // The path here stays empty until the file has been written; the proposed path lives in
  // DownloadStartingArgs.
  std::wstring uri, disposition, mime, path;
  COREWEBVIEW2_DOWNLOAD_STATE state = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
  Handlers handlers;
  HRESULT STDMETHODCALLTYPE add_StateChanged(ICoreWebView2StateChangedEventHandler* handler,
                                             EventRegistrationToken* token) override {
    return handlers.add("StateChanged", handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_StateChanged(EventRegistrationToken token) override {
    return handlers.remove(token);
  }
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return give(uri, out); }
  HRESULT STDMETHODCALLTYPE get_ContentDisposition(LPWSTR* out) override {
    return give(disposition, out);
  }
  HRESULT STDMETHODCALLTYPE get_MimeType(LPWSTR* out) override { return give(mime, out); }
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* out) override { return give(path, out); }
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_DOWNLOAD_STATE* out) override {
    *out = state;
    return S_OK;
  }
  // In this interface -1 means that the size is not known.
  HRESULT STDMETHODCALLTYPE get_TotalBytesToReceive(INT64* out) override {
    *out = -1;
    return S_OK;
  }
};

class DownloadStartingArgs final : public STANDIN_COM(ICoreWebView2DownloadStartingEventArgs),
                                   public Deferrable {
 public:
  // Holds the creating reference. A program that fetched the operation has its own, so the
  // operation can outlive these arguments.
  DownloadOperation* operation = new DownloadOperation();
  bool cancel = false, handled = false;
  std::wstring path;  // the runtime's proposal, then the program's choice
  ~DownloadStartingArgs() override { operation->Release(); }
  HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** out) override {
    operation->AddRef();
    *out = operation;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* out) override { return give_bool(cancel, out); }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancel = value != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* out) override { return give(path, out); }
  HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR value) override {
    // A null path is refused and the previous one stays. Other strings are copied unchecked;
    // whether the file can be created shows in finish_download.
    if (value == nullptr) return E_INVALIDARG;
    path = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* out) override { return give_bool(handled, out); }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** out) override { return defer(out); }

 protected:
  IUnknown* self() override { return this; }
};

}  // namespace standin
