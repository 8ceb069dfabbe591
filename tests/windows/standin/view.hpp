// The stand-in's environment, controllers and web views. Views are numbered in the order the
// program asks for them (1 is the first window's), and the test names them by that number.
#pragma once

#include <map>
#include <optional>

#include "standin.hpp"

namespace standin {

class View;

class Settings final : public Com<ICoreWebView2SettingsStub, offers_ICoreWebView2Settings> {
 public:
  explicit Settings(int view) : view_(view) {}
  HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* out) override;
  HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL value) override;

 private:
  HRESULT put(const char* name, BOOL value);
  int view_;
  bool web_messages_ = true;
};

// How the test wants navigations to an address to go: the first rule whose prefix the address
// starts with applies, and a rule with `times` left applies that many times only.
struct NavigationRule {
  std::wstring prefix;
  std::string action;  // "fail", "redirect", "hold", "answer"
  COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT;
  std::wstring to;
  int times = -1;
  // "answer": the site answers with this status (and Retry-After, when not empty).
  int http_status = 200;
  std::wstring retry_after;
};
void add_rule(NavigationRule rule);
// Schemes the runtime shows itself; it hands every other to the system.
bool shown_by_the_view(const std::wstring& uri);

// What the site answers to a document's request.
struct SiteAnswer {
  int status = 200;
  std::wstring retry_after;
};

// Up to ICoreWebView2_11 (the context menu), and ICoreWebView2_18 for LaunchingExternalUriScheme:
// the versions between answer E_NOINTERFACE, so the program takes its fallbacks (the page's own
// print()).
inline bool offers_view(REFIID id) {
  return offers_ICoreWebView2_11(id) || IsEqualIID(id, IID_ICoreWebView2_18);
}

class View final : public Com<ICoreWebView2_18Stub, offers_view> {
 public:
  explicit View(int id);
  int id() const { return id_; }
  HWND parent = nullptr;
  bool closed = false;
  Handlers handlers;

  // A navigation as the page or the user would start it.
  void start_navigation(const std::wstring& uri, bool user, UINT64 id = 0);
  void commit_held();  // a held navigation commits now
  void set_title(const std::wstring& title);
  void set_full_screen(bool on);
  // The runtime is about to hand `uri` to the system (a link, a redirect, a frame or a popup led
  // there): the program may cancel; otherwise the system would get it.
  void launch_external(const std::wstring& uri, bool user);
  bool full_screen() const { return full_screen_; }
  const std::wstring& source() const { return source_; }
  std::uint64_t document() const { return document_; }
  // The opener of a view handed to a page's window request, for the record.
  int opener = 0;

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** out) override;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override;
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) override;
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) override;
  HRESULT STDMETHODCALLTYPE
  ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* done) override;
  HRESULT STDMETHODCALLTYPE Reload() override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) override;
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* out) override;
  HRESULT STDMETHODCALLTYPE GoBack() override;
  HRESULT STDMETHODCALLTYPE GoForward() override;

#define STANDIN_EVENT(Name, Handler)                                                               \
  HRESULT STDMETHODCALLTYPE add_##Name(Handler* handler, EventRegistrationToken* token) override { \
    return handlers.add(#Name, handler, token);                                                    \
  }                                                                                                \
  HRESULT STDMETHODCALLTYPE remove_##Name(EventRegistrationToken token) override {                 \
    return handlers.remove(token);                                                                 \
  }
  STANDIN_EVENT(NavigationStarting, ICoreWebView2NavigationStartingEventHandler)
  STANDIN_EVENT(FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler)
  STANDIN_EVENT(SourceChanged, ICoreWebView2SourceChangedEventHandler)
  STANDIN_EVENT(ContentLoading, ICoreWebView2ContentLoadingEventHandler)
  STANDIN_EVENT(HistoryChanged, ICoreWebView2HistoryChangedEventHandler)
  STANDIN_EVENT(NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler)
  STANDIN_EVENT(DOMContentLoaded, ICoreWebView2DOMContentLoadedEventHandler)
  STANDIN_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler)
  STANDIN_EVENT(DocumentTitleChanged, ICoreWebView2DocumentTitleChangedEventHandler)
  STANDIN_EVENT(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler)
  STANDIN_EVENT(ProcessFailed, ICoreWebView2ProcessFailedEventHandler)
  STANDIN_EVENT(WindowCloseRequested, ICoreWebView2WindowCloseRequestedEventHandler)
  STANDIN_EVENT(ContainsFullScreenElementChanged,
                ICoreWebView2ContainsFullScreenElementChangedEventHandler)
  STANDIN_EVENT(PermissionRequested, ICoreWebView2PermissionRequestedEventHandler)
  STANDIN_EVENT(DownloadStarting, ICoreWebView2DownloadStartingEventHandler)
  STANDIN_EVENT(ContextMenuRequested, ICoreWebView2ContextMenuRequestedEventHandler)
  STANDIN_EVENT(LaunchingExternalUriScheme, ICoreWebView2LaunchingExternalUriSchemeEventHandler)
  STANDIN_EVENT(WebResourceResponseReceived, ICoreWebView2WebResourceResponseReceivedEventHandler)
#undef STANDIN_EVENT

 private:
  void run_navigation(std::wstring uri, bool user, UINT64 id, bool redirected);
  void complete(UINT64 id, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status);
  // The site's answer: raised for the top-level document's request only.
  void answer(const std::wstring& uri, const SiteAnswer& answer);
  void commit(const std::wstring& uri, UINT64 id, const SiteAnswer& answered = SiteAnswer());
  int id_;
  Settings* settings_;
  std::wstring source_ = L"about:blank";
  std::wstring title_;
  std::uint64_t document_ = 0;
  bool full_screen_ = false;
  UINT64 next_navigation_ = 1;
  std::optional<std::pair<std::wstring, UINT64>> held_;
};

class Controller final : public Com<ICoreWebView2ControllerStub, offers_ICoreWebView2Controller> {
 public:
  explicit Controller(View* view) : view_(view) {}
  ~Controller() override { view_->Release(); }
  View* view() const { return view_; }
  Handlers handlers;

  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** out) override;
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override;
  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* out) override;
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* out) override;
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* out) override;
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* out) override;
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double factor) override;
  HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(
      ICoreWebView2ZoomFactorChangedEventHandler* handler, EventRegistrationToken* token) override {
    return handlers.add("ZoomFactorChanged", handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken token) override {
    return handlers.remove(token);
  }
  // The user zooms with the keys or the wheel, which the runtime handles itself.
  void zoom_by_user(double factor);
  HRESULT STDMETHODCALLTYPE
  add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                            EventRegistrationToken* token) override {
    return handlers.add("AcceleratorKeyPressed", handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) override {
    return handlers.remove(token);
  }

 private:
  View* view_;  // with a reference
  void change_zoom(double factor);
  bool visible_ = true;
  RECT bounds_{};
  double zoom_ = 1.0;
};

class Environment final
    : public Com<ICoreWebView2EnvironmentStub, offers_ICoreWebView2Environment> {
 public:
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) override;
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* out) override;
};

// The views and controllers made so far, by number; a closed one stays, marked closed.
std::map<int, Controller*>& controllers();
Controller* controller(int view);

inline constexpr wchar_t kVersion[] = L"0.0.0.0 stand-in";

}  // namespace standin
