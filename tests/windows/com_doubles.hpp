// Small stand-ins for the WebView2 event arguments the shell's glue reads, so that the glue runs
// without the runtime. Each answers what a test set and records what the glue wrote; a method
// the glue has no business calling answers E_NOTIMPL.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <tuple>

#include <objbase.h>

#include "web/webview2.hpp"

namespace pravela::shell::windows::testing {

// Hands out a string the way COM getters do: a fresh block from CoTaskMemAlloc that the caller
// frees with CoTaskMemFree, so the double's own text is never shared. One extra character is
// reserved for the terminator: "ab" takes three.
inline HRESULT copy_out(const std::wstring& text, LPWSTR* out) {
  *out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (*out == nullptr) return E_OUTOFMEMORY;
  // wstring::copy writes no terminator, so it is added by hand.
  text.copy(*out, text.size());
  (*out)[text.size()] = L'\0';
  return S_OK;
}

// These overloads map an interface type to its IID; the pointer only selects the overload, is
// passed as null and is never read. A new interface needs its own overload above Double, since the
// template looks the name up where it is defined and the interfaces live in the global namespace.
inline const IID& iid_of(ICoreWebView2NavigationStartingEventArgs*) {
  return IID_ICoreWebView2NavigationStartingEventArgs;
}
inline const IID& iid_of(ICoreWebView2NavigationStartingEventArgs3*) {
  return IID_ICoreWebView2NavigationStartingEventArgs3;
}
inline const IID& iid_of(ICoreWebView2NewWindowRequestedEventArgs3*) {
  return IID_ICoreWebView2NewWindowRequestedEventArgs3;
}
inline const IID& iid_of(ICoreWebView2FrameInfo*) {
  return IID_ICoreWebView2FrameInfo;
}
inline const IID& iid_of(ICoreWebView2Deferral*) {
  return IID_ICoreWebView2Deferral;
}
inline const IID& iid_of(ICoreWebView2WindowFeatures*) {
  return IID_ICoreWebView2WindowFeatures;
}
inline const IID& iid_of(ICoreWebView2WebMessageReceivedEventArgs*) {
  return IID_ICoreWebView2WebMessageReceivedEventArgs;
}
inline const IID& iid_of(ICoreWebView2DownloadStartingEventArgs*) {
  return IID_ICoreWebView2DownloadStartingEventArgs;
}
inline const IID& iid_of(ICoreWebView2DownloadOperation*) {
  return IID_ICoreWebView2DownloadOperation;
}

// IUnknown for a double that lives on the test's stack: counted, never deleted by Release.
template <class... Interfaces>
class Double : public Interfaces... {
 public:
  // Tries the listed interfaces in order and stops at the first whose IID matches. Only those
  // exact interfaces and IUnknown are known, not the ones they inherit from: a double of
  // NavigationStartingEventArgs3 answers E_NOINTERFACE when asked for NavigationStartingEventArgs.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    *object = nullptr;
    ((IsEqualIID(id, iid_of(static_cast<Interfaces*>(nullptr)))
          ? (*object = static_cast<Interfaces*>(this), true)
          : false) ||
     ...);
    // The cast goes through the first interface because with several bases a direct cast to
    // IUnknown would be ambiguous. It also gives the same IUnknown pointer each time, which COM
    // uses as an object's identity.
    if (*object == nullptr && IsEqualIID(id, IID_IUnknown)) {
      *object = static_cast<IUnknown*>(static_cast<First*>(this));
    }
    if (*object == nullptr) return E_NOINTERFACE;
    // The pointer handed out carries its own reference, which the caller must release.
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }
  // Starts at 1 for the test that owns the object. Glue that balances its calls leaves it at 1
  // again, so a higher count afterwards shows a reference not given back. Since nothing is deleted
  // at 0, the double must outlive every pointer to it.
  std::atomic<ULONG> references{1};

 private:
  using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
};

// A navigation as WebView2 announces it; NavigationKind only when `kind` is set.
class NavigationStarting final : public Double<ICoreWebView2NavigationStartingEventArgs3> {
 public:
  std::wstring uri;
  BOOL user = FALSE;
  BOOL redirected = FALSE;
  // Has a value from the start, so a test that leaves it alone announces a new document.
  COREWEBVIEW2_NAVIGATION_KIND kind = COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT;
  // Empty until put_Cancel is called, which lets a test tell "never touched" from "set to FALSE";
  // get_Cancel answers FALSE for both.
  std::optional<BOOL> cancel;  // what the glue put

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return copy_out(uri, out); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* out) override {
    *out = user;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* out) override {
    *out = redirected;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* out) override {
    *out = cancel.value_or(FALSE);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancel = value;
    return S_OK;
  }
  // The id is the same for every double, so navigations cannot be told apart by it.
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* out) override {
    *out = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AdditionalAllowedFrameAncestors(LPWSTR*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalAllowedFrameAncestors(LPCWSTR) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationKind(COREWEBVIEW2_NAVIGATION_KIND* out) override {
    *out = kind;
    return S_OK;
  }
};

class Deferral final : public Double<ICoreWebView2Deferral> {
 public:
  // Each call succeeds, so a deferral completed twice shows only in this count.
  int completions = 0;
  HRESULT STDMETHODCALLTYPE Complete() override {
    ++completions;
    return S_OK;
  }
};

class WindowFeatures final : public Double<ICoreWebView2WindowFeatures> {
 public:
  // The flags and the numbers are independent: the getters return left or width even while the
  // matching flag is FALSE, so a test sets both.
  BOOL has_position = FALSE;
  BOOL has_size = FALSE;
  UINT32 left = 0, top = 0, width = 0, height = 0;
  HRESULT STDMETHODCALLTYPE get_HasPosition(BOOL* out) override { return give(has_position, out); }
  HRESULT STDMETHODCALLTYPE get_HasSize(BOOL* out) override { return give(has_size, out); }
  HRESULT STDMETHODCALLTYPE get_Left(UINT32* out) override { return give(left, out); }
  HRESULT STDMETHODCALLTYPE get_Top(UINT32* out) override { return give(top, out); }
  HRESULT STDMETHODCALLTYPE get_Height(UINT32* out) override { return give(height, out); }
  HRESULT STDMETHODCALLTYPE get_Width(UINT32* out) override { return give(width, out); }
  HRESULT STDMETHODCALLTYPE get_ShouldDisplayMenuBar(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ShouldDisplayStatus(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ShouldDisplayToolbar(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ShouldDisplayScrollBars(BOOL*) override { return E_NOTIMPL; }

 private:
  // T is deduced from both arguments and they must agree, which is why the flags above are BOOL
  // and not bool.
  template <class T>
  static HRESULT give(T value, T* out) {
    *out = value;
    return S_OK;
  }
};

// A new-window request; records the view it was given and whether it was handled.
class FrameInfo final : public Double<ICoreWebView2FrameInfo> {
 public:
  // Overwritten from opener_frame each time NewWindowRequested hands the frame out, so for that
  // path set opener_frame instead.
  std::wstring source;
  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* out) override { return copy_out(L"", out); }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override { return copy_out(source, out); }
};

// A new-window request; the frame that opened it only when `opener_frame` is set.
class NewWindowRequested final : public Double<ICoreWebView2NewWindowRequestedEventArgs3> {
 public:
  // Left empty, the request has no frame information to give; an empty string is still a value and
  // yields a frame whose source is empty.
  std::optional<std::wstring> opener_frame;
  FrameInfo frame;
  std::wstring uri;
  WindowFeatures features;
  Deferral deferral;
  // Kept as a plain pointer without AddRef: recording a view neither keeps it alive nor changes
  // its count.
  ICoreWebView2* new_window = nullptr;
  std::optional<BOOL> handled;
  int deferrals_taken = 0;

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return copy_out(uri, out); }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* view) override {
    new_window = view;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** out) override {
    *out = new_window;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* out) override {
    *out = handled.value_or(FALSE);
    return S_OK;
  }
  // Fixed at TRUE: unlike NavigationStarting, this double cannot play a request made without the
  // user.
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* out) override {
    *out = TRUE;
    return S_OK;
  }
  // Every call returns the same member with one more reference. A test compares deferrals_taken
  // with deferral.completions to see that what was taken was also completed, for example 1 and 1.
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** out) override {
    ++deferrals_taken;
    deferral.AddRef();
    *out = &deferral;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures** out) override {
    // The features are a member of this request, so the added reference is balanced by the
    // caller's Release and frees nothing.
    features.AddRef();
    *out = &features;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* out) override { return copy_out(L"", out); }
  // The out pointer is cleared before the check, so a caller that gets E_NOTIMPL holds null and
  // not a stale pointer. The source is copied on each call, so a later change of opener_frame is
  // seen by the next one.
  HRESULT STDMETHODCALLTYPE get_OriginalSourceFrameInfo(ICoreWebView2FrameInfo** out) override {
    *out = nullptr;
    if (!opener_frame) return E_NOTIMPL;
    frame.source = *opener_frame;
    frame.AddRef();
    *out = &frame;
    return S_OK;
  }
};

class WebMessageReceived final : public Double<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  std::wstring source;
  // Returned exactly as set, so it must already be JSON text: a message that is the string hi
  // needs its quotes, "hi".
  std::wstring json;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override { return copy_out(source, out); }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* out) override {
    return copy_out(json, out);
  }
  // E_INVALIDARG is WebView2's answer for a message that is not a string, so here every message
  // looks like one and has to be read as JSON.
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR*) override { return E_INVALIDARG; }
};

class DownloadOperation final : public Double<ICoreWebView2DownloadOperation> {
 public:
  std::wstring uri;
  // Only the address is served. Handlers are refused and never called, so progress and completion
  // cannot be played through this double.
  HRESULT STDMETHODCALLTYPE add_BytesReceivedChanged(ICoreWebView2BytesReceivedChangedEventHandler*,
                                                     EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_BytesReceivedChanged(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_EstimatedEndTimeChanged(
      ICoreWebView2EstimatedEndTimeChangedEventHandler*, EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_EstimatedEndTimeChanged(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_StateChanged(ICoreWebView2StateChangedEventHandler*,
                                             EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_StateChanged(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return copy_out(uri, out); }
  HRESULT STDMETHODCALLTYPE get_ContentDisposition(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_MimeType(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_TotalBytesToReceive(INT64*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_BytesReceived(INT64*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_EstimatedEndTime(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_DOWNLOAD_STATE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_InterruptReason(COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Cancel() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Pause() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Resume() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CanResume(BOOL*) override { return E_NOTIMPL; }
};

class DownloadStarting final : public Double<ICoreWebView2DownloadStartingEventArgs> {
 public:
  DownloadOperation operation;
  std::wstring proposed;  // the path the web view would use
  // Empty until the glue chooses a path; cancel and handled below likewise stay empty until they
  // are put.
  std::optional<std::wstring> result_path;
  std::optional<BOOL> cancel;
  std::optional<BOOL> handled;

  // The operation lives inside this object, so it is valid only as long as the event double is.
  HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** out) override {
    operation.AddRef();
    *out = &operation;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* out) override {
    *out = cancel.value_or(FALSE);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancel = value;
    return S_OK;
  }
  // Answers the path the glue put, or the proposed one until then: with "a.pdf" proposed and
  // "b.pdf" put, it gives "b.pdf".
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* out) override {
    return copy_out(result_path.value_or(proposed), out);
  }
  HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR path) override {
    // Copies the characters, so the caller may free its buffer after the call.
    result_path = path;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* out) override {
    *out = handled.value_or(FALSE);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }
  // Unlike a new-window request, a download offers no deferral here: code that asks for one gets a
  // failure and an untouched pointer.
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
};

}  // namespace pravela::shell::windows::testing
