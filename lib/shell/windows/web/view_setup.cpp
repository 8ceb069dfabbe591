// The web view side of a window: made asynchronously by the runtime, then given its settings,
// scripts and event handlers, and only then its first address (or, for a popup, handed to the
// page that asked for it). Each handler finds its window again by label: a window may be gone by
// the time the runtime calls.
#include <chrono>

#include "common/wide.hpp"
#include "desktop/known_folders.hpp"
#include "pravela/shell/plumbing/tasks.hpp"
#include "pravela/shell/rules/page/asking_document.hpp"
#include "web/channel_protocol.hpp"
#include "web/context_menu_glue.hpp"
#include "web/download_glue.hpp"
#include "web/full_screen.hpp"
#include "web/navigation_glue.hpp"
#include "web/outage_glue.hpp"
#include "web/page_calls.hpp"
#include "web/scheme_launch_glue.hpp"
#include "web/site_permission_requests.hpp"
#include "web/view_events.hpp"
#include "web/window_entry.hpp"
#include "web/window_table.hpp"
#include "web/zoom_glue.hpp"

namespace pravela::shell::windows {
namespace {

// The window's own scripts run in the top-level document only: WebView2 runs document-start
// scripts in frames too. A block, not a function, so that no wrapper can be reached from the page.
std::string top_frame_only(const std::string& source) {
  return "if (window === window.top) {\n" + source + "\n}\n";
}

// Runs `body` with the window's entry, if the window is still there.
template <class Body>
HRESULT with_entry(WindowTable* table, const std::string& label, Body&& body) {
  if (WindowEntry* entry = table->entry(label)) body(*entry);
  return S_OK;
}

void navigate_now(WindowEntry& entry) {
  if (!entry.web.view || !entry.web.waiting_navigation) return;
  std::wstring address = to_wide(entry.web.waiting_navigation->href());
  entry.web.waiting_navigation.reset();
  entry.web.view->Navigate(address.c_str());
}

void apply_settings(WindowEntry& entry) {
  ComPtr<ICoreWebView2Settings> settings;
  if (FAILED(entry.web.view->get_Settings(settings.out())) || !settings) return;
  // Only a channel window's document may post to the host; popups get no such path at all.
  settings->put_IsWebMessageEnabled(entry.channel_window ? TRUE : FALSE);
  // The program's pages reach the host only through the channel object.
  settings->put_AreHostObjectsAllowed(FALSE);
  settings->put_IsStatusBarEnabled(FALSE);
  if (auto drops =
          entry.web.controller.query<ICoreWebView2Controller4>(IID_ICoreWebView2Controller4)) {
    // Off for the shell: dropped files reach the page's own drag-and-drop handling.
    drops->put_AllowExternalDrop(entry.handles_dropped_files ? FALSE : TRUE);
  }
  // A runtime too old to let the program choose the context menu's items shows none: its own
  // would open windows and save files.
  if (!entry.web.view.query<ICoreWebView2_11>(IID_ICoreWebView2_11)) {
    settings->put_AreDefaultContextMenusEnabled(FALSE);
  }
}

// The runtime's own browser keys (reload, zoom, find, print, history) stay its own; F11 and
// Escape go through the shared key table. F11 is the shell's alone; Escape also reaches the page.
void on_key_pressed(WindowEntry& entry, ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
  COREWEBVIEW2_KEY_EVENT_KIND kind{};
  UINT key = 0;
  if (FAILED(args->get_KeyEventKind(&kind)) || FAILED(args->get_VirtualKey(&key))) return;
  if (kind != COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN &&
      kind != COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN) {
    return;
  }
  if (act_on_full_screen_key(entry, key) && key == VK_F11) args->put_Handled(TRUE);
}

void on_process_failed(WindowEntry& entry, ICoreWebView2ProcessFailedEventArgs* args) {
  COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
  if (FAILED(args->get_ProcessFailedKind(&kind)) ||
      kind != COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED) {
    return;
  }
  CrashReloadStep step =
      entry.crash_reload.process_ended(WebProcessEnd::Died, std::chrono::steady_clock::now());
  if (step.action == CrashReloadStep::Action::ReloadNow) {
    entry.web.view->Reload();
  } else if (step.action == CrashReloadStep::Action::ReloadLater) {
    SetTimer(entry.window, kCrashReloadTimer, static_cast<UINT>(step.delay.count() + 1), nullptr);
  }
}

void on_new_window(WindowEntry& entry, ICoreWebView2NewWindowRequestedEventArgs* args) {
  auto request = std::make_shared<NewWindowRequest>(args);
  std::optional<NewWindowAsked> asked = read_new_window(args);
  if (!asked) {
    request->deny();
    return;
  }
  NewWindowFeatures features{
      .inner_size = asked->inner_size,
      .position = asked->position,
      .environment = request,
      .user_activated = asked->user_activated,
      // Without the runtime's word on the frame, nobody is named.
      .requested_from =
          asking_document(asked->opened_by, entry.navigation.committed, OtherDocuments::Present)};
  NewWindowAnswer answer;
  if (entry.hooks.new_window) {
    NewWindowHook hook = entry.hooks.new_window;  // the hook may close the window
    answer = guarded([&] { return hook(asked->target, features); }, NewWindowAnswer::deny());
  } else if (auto built = entry.table->build_default_popup(request)) {
    answer = NewWindowAnswer::serve(*built);
  }
  // Served only when the window built for it took the request: it completes it when its view is
  // ready. Otherwise (denied, or a window built from nothing) the page gets no window.
  if (!answer.window || !request->claimed()) request->deny();
}

void on_title(WindowEntry& entry) {
  if (!entry.hooks.title) return;
  CoString title;
  if (FAILED(entry.web.view->get_DocumentTitle(title.out()))) return;
  std::shared_ptr<Window> window = entry.table->handle(entry.label);
  TitleHook hook = entry.hooks.title;  // the hook may close the window
  guarded([&] { hook(*window, to_utf8(title.get())); });
}

void on_source_changed(WindowEntry& entry, ICoreWebView2SourceChangedEventArgs* args) {
  BOOL new_document = FALSE;
  if (FAILED(args->get_IsNewDocument(&new_document))) new_document = FALSE;
  // Same-document changes (fragment, pushState) move the committed address too, but not while a
  // load is pending: its address is not a document yet.
  if (!new_document && entry.navigation.load_pending) return;
  CoString source;
  if (FAILED(entry.web.view->get_Source(source.out()))) return;
  if (auto parsed = url::parse(to_utf8(source.get())))
    entry.navigation.committed = std::move(parsed);
}

PageCallSite call_site(WindowEntry& entry) {
  WindowTable* table = entry.table;
  std::string label = entry.label;
  return PageCallSite{
      .label = entry.label,
      .channel_window = entry.channel_window && !entry.outage.rule.shows_failure_page(),
      .committed = &entry.navigation.committed,
      .documents = &entry.navigation.documents,
      .receive = [table](PageCall call,
                         ReplySink reply) { table->channel().receive(std::move(call), reply); },
      .answer =
          [table, label](std::uint64_t generation, const std::string& token,
                         const std::string& json) {
            WindowEntry* still = table->entry(label);
            if (still == nullptr || !still->web.view ||
                !still->navigation.documents.reaches(generation, token))
              return;
            std::wstring text = to_wide(json);
            still->web.view->PostWebMessageAsJson(text.c_str());
          }};
}

void watch_download(WindowEntry& entry, ICoreWebView2DownloadStartingEventArgs* args) {
  Result<std::wstring> folder = downloads_folder();
  if (!folder) {
    args->put_Cancel(TRUE);
    return;
  }
  std::optional<StartedDownload> started = start_download(args, entry.hooks.download, *folder);
  ComPtr<ICoreWebView2DownloadOperation> operation;
  if (!started || FAILED(args->get_DownloadOperation(operation.out())) || !operation) return;
  using StateChanged =
      Handler<ICoreWebView2StateChangedEventHandler, IID_ICoreWebView2StateChangedEventHandler,
              ICoreWebView2DownloadOperation*, IUnknown*>;
  auto told = std::make_shared<bool>(false);
  DownloadHook hook = entry.hooks.download;  // lives as long as the download, not the window
  EventRegistrationToken token{};
  StateChanged::attach(
      [started = *started, hook, told](ICoreWebView2DownloadOperation* changed, IUnknown*) {
        COREWEBVIEW2_DOWNLOAD_STATE state{};
        if (*told || FAILED(changed->get_State(&state)) ||
            state == COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS) {
          return S_OK;
        }
        *told = true;
        StartedDownload finished = started;
        CoString path;
        if (SUCCEEDED(changed->get_ResultFilePath(path.out())) && *path.get() != L'\0') {
          finished.path = path.get();
        }
        finish_download(finished, state, hook);
        return S_OK;
      },
      [&](ICoreWebView2StateChangedEventHandler* handler) {
        return operation->add_StateChanged(handler, &token);
      });
}

void on_navigation_starting(WindowEntry& entry, ICoreWebView2NavigationStartingEventArgs* args) {
  if (decide_navigation(args, entry.navigation.approved, entry.hooks.navigation))
    entry.navigation.load_pending = true;
}

void on_content_loading(WindowEntry& entry, ICoreWebView2ContentLoadingEventArgs*) {
  entry.navigation.load_pending = false;
  entry.navigation.documents.document_started();
}

void on_navigation_completed(WindowEntry& entry, ICoreWebView2NavigationCompletedEventArgs*) {
  entry.navigation.load_pending = false;
}

// A page's window request of a window that is gone: no window, and none of the runtime's own.
void on_new_window_gone(ICoreWebView2NewWindowRequestedEventArgs* args) {
  args->put_Handled(TRUE);
}

void on_title_changed(WindowEntry& entry, IUnknown*) {
  on_title(entry);
}

void on_web_message(WindowEntry& entry, ICoreWebView2WebMessageReceivedEventArgs* args) {
  PageCallSite site = call_site(entry);
  receive_web_message(site, args);
}

// The page closes its window as the user would: the listener may keep it.
void on_close_requested(WindowEntry& entry, IUnknown*) {
  HWND window = entry.window;
  if (request_close(entry) == CloseAnswer::Close) DestroyWindow(window);
}

void on_full_screen_changed(WindowEntry& entry, IUnknown*) {
  BOOL contains = FALSE;
  if (FAILED(entry.web.view->get_ContainsFullScreenElement(&contains))) return;
  element_full_screen_changed(entry, contains != FALSE);
}

// A download of a window that is gone goes nowhere the shell did not choose.
void on_download_gone(ICoreWebView2DownloadStartingEventArgs* args) {
  args->put_Cancel(TRUE);
}

// A window that is gone shows no menu, not even the runtime's.
void on_context_menu_gone(ICoreWebView2ContextMenuRequestedEventArgs* args) {
  args->put_Handled(TRUE);
}

// Every event the window's view listens to; another event is one more row.
constexpr EventRegistration kViewEvents[] = {
    listen<NavigationStarting, on_navigation_starting>(),
    listen<SourceChanged, on_source_changed>(),
    listen<ContentLoading, on_content_loading>(),
    listen<NavigationCompleted, on_navigation_completed>(),
    listen<NewWindowRequested, on_new_window, on_new_window_gone>(),
    listen<DocumentTitleChanged, on_title_changed>(),
    listen<WebMessageReceived, on_web_message>(),
    listen<ProcessFailed, on_process_failed>(),
    listen<WindowCloseRequested, on_close_requested>(),
    listen<ContainsFullScreenElementChanged, on_full_screen_changed>(),
    listen<AcceleratorKeyPressed, on_key_pressed>(),
    listen<PermissionRequested, on_permission_requested, on_permission_gone>(),
    listen<DownloadStarting, watch_download, on_download_gone>(),
    listen<ContextMenuRequested, on_context_menu, on_context_menu_gone>(),
    // After the navigation decision's own, so a navigation it cancelled is not taken for one
    // that leaves the failure page.
    listen<NavigationStarting, outage_on_navigation_starting>(),
    listen<WebResourceResponseReceived, outage_on_response_received>(),
    listen<ContentLoading, outage_on_content_loading>(),
    listen<NavigationCompleted, outage_on_navigation_completed>(),
    listen<ZoomFactorChanged, on_zoom_changed>(),
    listen<FrameNavigationStarting, on_frame_navigation_starting, on_frame_navigation_gone>(),
    listen<LaunchingExternalUriScheme, on_launching_external_scheme, on_launching_gone>(),
};

// Every handler goes in, or none stays: a view deaf to one of its events is not used.
Status subscribe(WindowEntry& entry) {
  for (const EventRegistration& registration : kViewEvents) {
    if (HRESULT added = registration.add(entry); FAILED(added)) {
      entry.web.listeners.remove_all();
      return fail("the web view takes no handler for " + std::string(registration.event) + " (" +
                  hresult_text(added) + ")");
    }
  }
  return {};
}

// The scripts go in first, in order; the first address is asked for once they are all in.
void add_scripts_then_navigate(WindowEntry& entry) {
  std::vector<std::string> scripts;
  if (entry.channel_window) {
    scripts.push_back(channel_script());
    for (const std::string& source : entry.scripts) scripts.push_back(top_frame_only(source));
  }
  if (scripts.empty()) {
    navigate_now(entry);
    return;
  }
  WindowTable* table = entry.table;
  const std::string label = entry.label;
  auto left = std::make_shared<std::size_t>(scripts.size());
  using ScriptAdded = Handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                              IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                              HRESULT, LPCWSTR>;
  for (const std::string& script : scripts) {
    std::wstring source = to_wide(script);
    ScriptAdded::attach(
        [table, label, left](HRESULT, LPCWSTR) {
          if (--*left == 0) with_entry(table, label, navigate_now);
          return S_OK;
        },
        [&](auto* handler) {
          return entry.web.view->AddScriptToExecuteOnDocumentCreated(source.c_str(), handler);
        });
  }
}

// The window stays, without a view: its navigations fail with the reason, and a page waiting for
// it as its popup gets no window.
void give_up_view(WindowEntry& entry, std::string reason) {
  entry.web.failure = std::move(reason);
  if (entry.web.serving) entry.web.serving->deny();
  entry.web.serving.reset();
  entry.web.view.reset();
  if (entry.web.controller) entry.web.controller->Close();
  entry.web.controller.reset();
}

void on_controller(WindowEntry& entry, ICoreWebView2Controller* controller) {
  entry.web.controller = ComPtr<ICoreWebView2Controller>::share(controller);
  if (FAILED(controller->get_CoreWebView2(entry.web.view.out())) || !entry.web.view) {
    give_up_view(entry, "the web view has no content");
    return;
  }
  fit_view(entry);
  entry.web.controller->put_IsVisible(entry.screen.view_hidden ? FALSE : TRUE);
  apply_settings(entry);
  set_remembered_zoom(entry);
  if (Status listening = subscribe(entry); !listening) {
    give_up_view(entry, listening.error().text);
    return;
  }
  if (entry.web.serving) {
    // The page's request gets this view before it has navigated anywhere: the runtime loads the
    // page's address into it and keeps the opener.
    entry.web.serving->serve(entry.web.view.get());
    entry.web.serving.reset();
    return;
  }
  add_scripts_then_navigate(entry);
}

}  // namespace

void start_view(WindowEntry& entry, ICoreWebView2Environment* environment) {
  if (environment == nullptr) {
    give_up_view(entry, "there is no WebView2 runtime");
    return;
  }
  WindowTable* table = entry.table;
  const std::string label = entry.label;
  using ControllerMade = Handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                 IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                 HRESULT, ICoreWebView2Controller*>;
  HRESULT started = ControllerMade::attach(
      [table, label](HRESULT result, ICoreWebView2Controller* controller) {
        return with_entry(table, label, [&](WindowEntry& found) {
          if (FAILED(result) || controller == nullptr) {
            give_up_view(found, "the web view cannot be made: " + hresult_text(result));
            return;
          }
          on_controller(found, controller);
        });
      },
      [&](auto* handler) {
        return environment->CreateCoreWebView2Controller(entry.window, handler);
      });
  if (FAILED(started)) {
    give_up_view(entry, "the web view cannot be made: " + hresult_text(started));
  }
}

void fit_view(WindowEntry& entry) {
  if (!entry.web.controller) return;
  RECT client{};
  GetClientRect(entry.window, &client);
  entry.web.controller->put_Bounds(client);
}

void focus_view(WindowEntry& entry) {
  if (entry.web.controller)
    entry.web.controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

}  // namespace pravela::shell::windows
