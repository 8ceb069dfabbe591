/*
 * Plays a WebView2 runtime for a program under test: it notes what the program asks through
 * record() and raises the browser's events without loading a page. A navigation goes from
 * start_navigation through later() to run_navigation, where the handlers and then the shared rules
 * decide its outcome. It ends in complete(), except that a held one waits for commit_held().
 * Controllers sit in one table by view number, which is how a test reaches a view to drive it.
 */
#include "view.hpp"

#include <vector>

#include "args.hpp"
#include "response.hpp"

namespace standin {
namespace {

// One list serves all views, so a use spent by one view is gone for the others too.
std::vector<NavigationRule>& rules() {
  static std::vector<NavigationRule> all;
  return all;
}

// Spends one use of the rule it picks and returns a copy, so the caller's rule stays valid if a
// handler adds rules meanwhile. With times 2 a rule matches twice, then stands at 0 and is passed
// over for an older one; -1 is never counted down.
std::optional<NavigationRule> rule_for(const std::wstring& uri) {
  for (NavigationRule& rule : rules()) {
    // Searching backwards from position 0 can only match at the start, so this is a plain prefix
    // test; an empty prefix fits every address.
    if (rule.times == 0 || uri.rfind(rule.prefix, 0) != 0) continue;
    if (rule.times > 0) --rule.times;
    return rule;
  }
  return std::nullopt;
}

// Numbers start at 1, so an opener of 0 names no view.
int next_view = 1;

}  // namespace

// Schemes the runtime shows itself; it hands every other to the system.
bool shown_by_the_view(const std::wstring& uri) {
  // The colon is part of the match, so "httpx:" does not pass as "http:". Case counts as well.
  for (const wchar_t* scheme : {L"http:", L"https:", L"about:", L"data:", L"blob:"}) {
    if (uri.rfind(scheme, 0) == 0) return true;
  }
  return false;
}

void add_rule(NavigationRule rule) {
  // The newest rule goes first and so wins. Add "fail" for a prefix, then "answer" with times 1
  // for the same prefix: the first navigation is answered, the next one fails.
  rules().insert(rules().begin(), std::move(rule));
}

std::map<int, Controller*>& controllers() {
  static std::map<int, Controller*> made;
  return made;
}

// Uses find, since operator[] would put a null entry into the table for a number not made yet.
Controller* controller(int view) {
  auto found = controllers().find(view);
  return found == controllers().end() ? nullptr : found->second;
}

// --- settings: recorded, for the test to read --------------------------------------------------

HRESULT Settings::put(const char* name, BOOL value) {
  record({{"e", "setting"}, {"view", view_}, {"name", name}, {"value", value != FALSE}});
  return S_OK;
}
HRESULT Settings::put_IsWebMessageEnabled(BOOL value) {
  // Kept as well as recorded, because this setting can be read back.
  web_messages_ = value != FALSE;
  return put("IsWebMessageEnabled", value);
}
HRESULT Settings::get_IsWebMessageEnabled(BOOL* out) {
  return give_bool(web_messages_, out);
}
HRESULT Settings::put_AreHostObjectsAllowed(BOOL value) {
  return put("AreHostObjectsAllowed", value);
}
HRESULT Settings::put_IsStatusBarEnabled(BOOL value) {
  return put("IsStatusBarEnabled", value);
}
HRESULT Settings::put_AreDefaultContextMenusEnabled(BOOL value) {
  return put("AreDefaultContextMenusEnabled", value);
}
HRESULT Settings::put_AreDevToolsEnabled(BOOL value) {
  return put("AreDevToolsEnabled", value);
}
HRESULT Settings::put_IsZoomControlEnabled(BOOL value) {
  return put("IsZoomControlEnabled", value);
}
HRESULT Settings::put_IsBuiltInErrorPageEnabled(BOOL value) {
  return put("IsBuiltInErrorPageEnabled", value);
}

// --- the web view --------------------------------------------------------------------------------

View::View(int id) : id_(id), settings_(new Settings(id)) {}

HRESULT View::get_Settings(ICoreWebView2Settings** out) {
  // The caller gets its own reference to the one Settings object of this view and must release it.
  settings_->AddRef();
  *out = settings_;
  return S_OK;
}

HRESULT View::get_Source(LPWSTR* out) {
  return give(source_, out);
}
HRESULT View::get_DocumentTitle(LPWSTR* out) {
  return give(title_, out);
}
HRESULT View::get_ContainsFullScreenElement(BOOL* out) {
  return give_bool(full_screen_, out);
}

HRESULT View::Navigate(LPCWSTR uri) {
  if (uri == nullptr) return E_INVALIDARG;
  record({{"e", "navigate"}, {"view", id_}, {"uri", utf8(uri)}});
  // The call is recorded at once, but its events come only when later() runs the work.
  start_navigation(uri, false);
  return S_OK;
}

HRESULT View::NavigateToString(LPCWSTR html) {
  if (html == nullptr) return E_INVALIDARG;
  record({{"e", "navigate-to-string"}, {"view", id_}, {"html", utf8(html)}});
  // The html is only recorded. What runs is a navigation to about:blank, so a rule with that
  // prefix applies here too.
  start_navigation(L"about:blank", false);
  return S_OK;
}

HRESULT View::Reload() {
  record({{"e", "reload"}, {"view", id_}, {"uri", utf8(source_.c_str())}});
  start_navigation(source_, false);
  return S_OK;
}

// Only recorded: a navigation already started or held goes on regardless.
HRESULT View::Stop() {
  record({{"e", "stop"}, {"view", id_}});
  return S_OK;
}

// No history is kept, so going back or forward leaves source and document as they are.
HRESULT View::GoBack() {
  record({{"e", "go-back"}, {"view", id_}});
  return S_OK;
}

HRESULT View::GoForward() {
  record({{"e", "go-forward"}, {"view", id_}});
  return S_OK;
}

HRESULT View::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) {
  if (script == nullptr) return E_INVALIDARG;
  record({{"e", "script"}, {"view", id_}, {"source", utf8(script)}});
  if (done != nullptr) {
    // The caller may drop its pointer as soon as this call returns, so the queued work holds its
    // own reference until Invoke is over.
    done->AddRef();
    later([done] {
      done->Invoke(S_OK, L"1");
      done->Release();
    });
  }
  return S_OK;
}

HRESULT View::ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* done) {
  if (script == nullptr) return E_INVALIDARG;
  // The document number tells which page was showing when the script came. The script is not run;
  // the handler gets the JSON value null.
  record({{"e", "execute"}, {"view", id_}, {"document", document_}, {"script", utf8(script)}});
  if (done != nullptr) {
    done->AddRef();
    later([done] {
      done->Invoke(S_OK, L"null");
      done->Release();
    });
  }
  return S_OK;
}

HRESULT View::PostWebMessageAsJson(LPCWSTR json) {
  if (json == nullptr) return E_INVALIDARG;
  record({{"e", "posted"},
          {"view", id_},
          {"document", document_},
          {"source", utf8(source_.c_str())},
          {"json", utf8(json)}});
  return S_OK;
}

HRESULT View::PostWebMessageAsString(LPCWSTR text) {
  if (text == nullptr) return E_INVALIDARG;
  record({{"e", "posted-string"}, {"view", id_}, {"document", document_}, {"text", utf8(text)}});
  return S_OK;
}

void View::start_navigation(const std::wstring& uri, bool user, UINT64 id) {
  // Zero asks for a fresh number; any other id is kept, so a caller can choose it beforehand.
  if (id == 0) id = next_navigation_++;
  // Keeps the view alive until the queued work has run; the Release at its end pairs with this.
  AddRef();
  later([this, uri, user, id] {
    // Tested when the work runs, not when it is queued, since the program may close the view in
    // between.
    if (!closed) run_navigation(uri, user, id, false);
    Release();
  });
}

void View::run_navigation(std::wstring uri, bool user, UINT64 id, bool redirected) {
  auto* args = new NavigationStartingArgs();
  args->uri = uri;
  args->user = user;
  args->redirected = redirected;
  args->id = id;
  // A fresh view already stands at about:blank, so a first navigation there counts as a reload
  // too.
  if (uri == source_ && !redirected) args->kind = COREWEBVIEW2_NAVIGATION_KIND_RELOAD;
  handlers.raise<ICoreWebView2NavigationStartingEventHandler>("NavigationStarting", this, args);
  // Read before Release, which may destroy args.
  const bool cancelled = args->cancel;
  args->Release();
  record({{"e", "navigation-starting"},
          {"view", id_},
          {"id", id},
          {"uri", utf8(uri.c_str())},
          {"user", user},
          {"redirected", redirected},
          {"cancelled", cancelled}});
  // Comes before the rule lookup, so a cancelled navigation spends no use of a rule.
  if (cancelled) {
    complete(id, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
    return;
  }
  if (!shown_by_the_view(uri)) {
    // The navigation ends as cancelled whatever the handlers answer, as no document comes of it in
    // this view.
    launch_external(uri, user);
    complete(id, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
    return;
  }
  std::optional<NavigationRule> rule = rule_for(uri);
  if (rule && rule->action == "redirect") {
    run_navigation(rule->to, user, id, true);
  } else if (rule && rule->action == "fail") {
    // Nothing is committed, so source, title and document number stay those of the page before.
    complete(id, false, rule->status);
  } else if (rule && rule->action == "answer") {
    commit(uri, id, SiteAnswer{rule->http_status, rule->retry_after});
  } else if (rule && rule->action == "hold") {
    // There is one slot per view. NavigationStarting has been raised by now; the other events wait
    // for commit_held().
    held_ = {uri, id};
    record({{"e", "held"}, {"view", id_}, {"id", id}, {"uri", utf8(uri.c_str())}});
  } else {
    commit(uri, id);
  }
}

void View::commit_held() {
  if (!held_) return;
  auto [uri, id] = *held_;
  // Emptied before commit, whose handlers may run code that looks at the slot again; uri and id
  // are copies and outlive the reset.
  held_.reset();
  commit(uri, id);
}

void View::answer(const std::wstring& uri, const SiteAnswer& answered) {
  // Other addresses, such as about: or data:, involve no site and so get no response event.
  if (uri.rfind(L"http:", 0) != 0 && uri.rfind(L"https:", 0) != 0) return;
  auto* args = new ResponseReceivedArgs();
  args->request->uri = uri.substr(0, uri.find(L'#'));  // a fragment is never sent
  args->response->status = answered.status;
  if (!answered.retry_after.empty()) {
    args->response->headers->values[L"retry-after"] = answered.retry_after;
  }
  handlers.raise<ICoreWebView2WebResourceResponseReceivedEventHandler>(
      "WebResourceResponseReceived", this, args);
  args->Release();
  record({{"e", "answered"},
          {"view", id_},
          {"uri", utf8(uri.c_str())},
          {"status", answered.status},
          {"retry_after", utf8(answered.retry_after.c_str())}});
}

// The response event comes first, while get_Source still gives the old page. Source, title and
// document number then change together before the remaining events, so their handlers read the new
// page. A 404 still commits and raises them all, but completes without success; 399 is the highest
// status that succeeds.
void View::commit(const std::wstring& uri, UINT64 id, const SiteAnswer& answered) {
  answer(uri, answered);
  source_ = uri;
  // The address serves as the title until set_title gives another.
  title_ = uri;
  ++document_;
  record({{"e", "committed"},
          {"view", id_},
          {"id", id},
          {"uri", utf8(uri.c_str())},
          {"document", document_}});
  auto* changed = new SourceChangedArgs();
  handlers.raise<ICoreWebView2SourceChangedEventHandler>("SourceChanged", this, changed);
  changed->Release();
  auto* loading = new ContentLoadingArgs();
  loading->id = id;
  handlers.raise<ICoreWebView2ContentLoadingEventHandler>("ContentLoading", this, loading);
  loading->Release();
  handlers.raise<ICoreWebView2HistoryChangedEventHandler>("HistoryChanged", this,
                                                          static_cast<IUnknown*>(nullptr));
  handlers.raise<ICoreWebView2DocumentTitleChangedEventHandler>("DocumentTitleChanged", this,
                                                                static_cast<IUnknown*>(nullptr));
  auto* loaded = new DomContentLoadedArgs();
  loaded->id = id;
  handlers.raise<ICoreWebView2DOMContentLoadedEventHandler>("DOMContentLoaded", this, loaded);
  loaded->Release();
  // The runtime counts a page the site sent with an error status as a navigation that failed.
  complete(id, answered.status < 400, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN);
}

// Raises the event before recording it, so whatever a handler records during it comes ahead of the
// "completed" entry.
void View::complete(UINT64 id, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status) {
  auto* args = new NavigationCompletedArgs();
  args->id = id;
  args->success = success;
  args->status = status;
  handlers.raise<ICoreWebView2NavigationCompletedEventHandler>("NavigationCompleted", this, args);
  args->Release();
  record({{"e", "completed"},
          {"view", id_},
          {"id", id},
          {"success", success},
          {"status", static_cast<int>(status)}});
}

void View::launch_external(const std::wstring& uri, bool user) {
  auto* args = new LaunchingArgs();
  args->uri = uri;
  args->user = user;
  // The origin is the page showing now, not the address being launched.
  args->origin = source_;
  handlers.raise<ICoreWebView2LaunchingExternalUriSchemeEventHandler>("LaunchingExternalUriScheme",
                                                                      this, args);
  record({{"e", "external-launch"},
          {"view", id_},
          {"uri", utf8(uri.c_str())},
          {"listened", handlers.any("LaunchingExternalUriScheme")},
          {"cancelled", args->cancel}});
  // Released only here because the record above still reads the handlers' cancel choice.
  args->Release();
}

void View::set_title(const std::wstring& title) {
  title_ = title;
  handlers.raise<ICoreWebView2DocumentTitleChangedEventHandler>("DocumentTitleChanged", this,
                                                                static_cast<IUnknown*>(nullptr));
}

void View::set_full_screen(bool on) {
  // Set before the event, since a handler learns the new state from get_ContainsFullScreenElement.
  full_screen_ = on;
  handlers.raise<ICoreWebView2ContainsFullScreenElementChangedEventHandler>(
      "ContainsFullScreenElementChanged", this, static_cast<IUnknown*>(nullptr));
}

// --- the controller ------------------------------------------------------------------------------

HRESULT Controller::get_CoreWebView2(ICoreWebView2** out) {
  // After Close the program can get no new pointer to the view, though the object itself lives on.
  if (view_->closed) {
    *out = nullptr;
    return E_UNEXPECTED;
  }
  view_->AddRef();
  *out = view_;
  return S_OK;
}

HRESULT Controller::put_IsVisible(BOOL visible) {
  visible_ = visible != FALSE;
  record({{"e", "visible"}, {"view", view_->id()}, {"value", visible_}});
  return S_OK;
}

HRESULT Controller::get_IsVisible(BOOL* out) {
  return give_bool(visible_, out);
}

HRESULT Controller::put_Bounds(RECT bounds) {
  bounds_ = bounds;
  return S_OK;
}

HRESULT Controller::get_Bounds(RECT* out) {
  *out = bounds_;
  return S_OK;
}

HRESULT Controller::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
  record({{"e", "focus"}, {"view", view_->id()}, {"reason", static_cast<int>(reason)}});
  return S_OK;
}

HRESULT Controller::Close() {
  // The handlers the program left on the view and the controller as it let them go.
  if (!view_->closed) {
    // Recorded on the first Close only; a second call changes nothing and still returns S_OK.
    record({{"e", "closed"},
            {"view", view_->id()},
            {"handlers", view_->handlers.count() + handlers.count()}});
  }
  // Also makes navigations still queued in start_navigation do nothing when their turn comes.
  view_->closed = true;
  return S_OK;
}

HRESULT Controller::get_ParentWindow(HWND* out) {
  *out = view_->parent;
  return S_OK;
}

// The runtime raises ZoomFactorChanged for the host's own changes too, once the value changed.
void Controller::change_zoom(double factor) {
  // Setting 1.0 on a new controller raises nothing. This also ends the loop when a handler sets
  // the same factor again, as zoom_ is updated before the event.
  if (factor == zoom_) return;
  zoom_ = factor;
  handlers.raise<ICoreWebView2ZoomFactorChangedEventHandler>("ZoomFactorChanged", this,
                                                             static_cast<IUnknown*>(nullptr));
}

HRESULT Controller::get_ZoomFactor(double* out) {
  if (out == nullptr) return E_POINTER;
  *out = zoom_;
  return S_OK;
}

HRESULT Controller::put_ZoomFactor(double factor) {
  // Written as a negation so that NaN is refused too; factor <= 0 would let it through.
  if (!(factor > 0)) return E_INVALIDARG;
  record({{"e", "zoom-set"}, {"view", view_->id()}, {"factor", factor}});
  change_zoom(factor);
  return S_OK;
}

// Leaves out the "zoom-set" record, which marks the program's own changes.
void Controller::zoom_by_user(double factor) {
  change_zoom(factor);
}

// --- the environment -----------------------------------------------------------------------------

HRESULT Environment::CreateCoreWebView2Controller(
    HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) {
  if (done == nullptr) return E_POINTER;
  // Both checks come before next_view moves on, so a refused call uses up no number.
  if (!IsWindow(parent)) return E_INVALIDARG;
  auto* view = new View(next_view++);
  view->parent = parent;
  // The controller takes over the reference that came with new View and gives it up in its
  // destructor.
  auto* made = new Controller(view);
  controllers()[view->id()] = made;  // the table's reference
  record({{"e", "controller"}, {"view", view->id()}});
  done->AddRef();
  // A second reference for the queued work; its Release leaves the table's own in place, so the
  // controller outlasts a program that keeps none.
  made->AddRef();
  later([done, made] {
    done->Invoke(S_OK, made);
    done->Release();
    made->Release();
  });
  return S_OK;
}

HRESULT Environment::get_BrowserVersionString(LPWSTR* out) {
  return give(kVersion, out);
}

}  // namespace standin
