// The web view side of a window: made asynchronously by the runtime, then given its settings,
// scripts and event handlers, and only then its first address (or, for a popup, handed to the
// page that asked for it). Each handler finds its window again by label: a window may be gone by
// the time the runtime calls.
#include <chrono>

#include "common/wide.hpp"
#include "desktop/known_folders.hpp"
#include "pravela/shell/rules/page/asking_document.hpp"
#include "pravela/shell/plumbing/tasks.hpp"
#include "web/channel_protocol.hpp"
#include "web/com_callback.hpp"
#include "web/download_glue.hpp"
#include "web/full_screen.hpp"
#include "web/navigation_glue.hpp"
#include "web/outage_glue.hpp"
#include "web/page_calls.hpp"
#include "web/permission_glue.hpp"
#include "web/scheme_launch_glue.hpp"
#include "web/window_entry.hpp"
#include "web/windows.hpp"
#include "web/zoom_glue.hpp"

namespace pravela::shell::windows {
namespace {

constexpr UINT_PTR kCrashReloadTimer = 1;

// The window's own scripts run in the top-level document only: WebView2 runs document-start
// scripts in frames too. A block, not a function, so that no wrapper can be reached from the page.
std::string top_frame_only(const std::string& source) {
  return "if (window === window.top) {\n" + source + "\n}\n";
}

// Runs `body` with the window's entry, if the window is still there.
template <class Body>
HRESULT with_entry(WindowRegistry* registry, const std::string& label, Body&& body) {
  if (WindowEntry* entry = registry->entry(label)) body(*entry);
  return S_OK;
}

void navigate_now(WindowEntry& entry) {
  if (!entry.view || !entry.waiting_navigation) return;
  std::wstring address = to_wide(entry.waiting_navigation->href());
  entry.waiting_navigation.reset();
  entry.view->Navigate(address.c_str());
}

void apply_settings(WindowEntry& entry) {
  ComPtr<ICoreWebView2Settings> settings;
  if (FAILED(entry.view->get_Settings(settings.out())) || !settings) return;
  // Only a channel window's document may post to the host; popups get no such path at all.
  settings->put_IsWebMessageEnabled(entry.channel_window ? TRUE : FALSE);
  // The program's pages reach the host only through the channel object.
  settings->put_AreHostObjectsAllowed(FALSE);
  settings->put_IsStatusBarEnabled(FALSE);
  if (auto drops = entry.controller.query<ICoreWebView2Controller4>(IID_ICoreWebView2Controller4)) {
    // Off for the shell: dropped files reach the page's own drag-and-drop handling.
    drops->put_AllowExternalDrop(entry.shell_handles_dropped_files ? FALSE : TRUE);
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
    entry.view->Reload();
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
  NewWindowFeatures features{.inner_size = asked->inner_size,
                             .position = asked->position,
                             .environment = request,
                             .user_activated = asked->user_activated,
                             // Without the runtime's word on the frame, nobody is named.
                             .requested_from = asking_document(asked->opened_by, entry.committed,
                                                               OtherDocuments::Present)};
  NewWindowAnswer answer;
  if (entry.on_new_window) {
    NewWindowHook hook = entry.on_new_window;  // the hook may close the window
    try {
      answer = hook(asked->target, features);
    } catch (...) {
      answer = NewWindowAnswer::deny();
    }
  } else if (auto built = entry.registry->build_default_popup(request)) {
    answer = NewWindowAnswer::serve(*built);
  }
  // Served only when the window built for it took the request: it completes it when its view is
  // ready. Otherwise (denied, or a window built from nothing) the page gets no window.
  if (!answer.window || !request->claimed()) request->deny();
}

void on_title(WindowEntry& entry) {
  if (!entry.on_title) return;
  CoString title;
  if (FAILED(entry.view->get_DocumentTitle(title.out()))) return;
  std::shared_ptr<Window> window = entry.registry->handle(entry.label);
  TitleHook hook = entry.on_title;  // the hook may close the window
  try {
    hook(*window, to_utf8(title.get()));
  } catch (...) {
  }
}

void on_source_changed(WindowEntry& entry, ICoreWebView2SourceChangedEventArgs* args) {
  BOOL new_document = FALSE;
  if (FAILED(args->get_IsNewDocument(&new_document))) new_document = FALSE;
  // Same-document changes (fragment, pushState) move the committed address too, but not while a
  // load is pending: its address is not a document yet.
  if (!new_document && entry.load_pending) return;
  CoString source;
  if (FAILED(entry.view->get_Source(source.out()))) return;
  if (auto parsed = url::parse(to_utf8(source.get()))) entry.committed = std::move(parsed);
}

PageCallSite call_site(WindowEntry& entry) {
  WindowRegistry* registry = entry.registry;
  std::string label = entry.label;
  return PageCallSite{
      .label = entry.label,
      .channel_window = entry.channel_window && !entry.outage.rule.shows_failure_page(),
      .committed = &entry.committed,
      .documents = &entry.documents,
      .receive = [registry](
                     PageCall call,
                     ReplySink reply) { registry->channel().receive(std::move(call), reply); },
      .answer =
          [registry, label](std::uint64_t generation, const std::string& token,
                            const std::string& json) {
            WindowEntry* still = registry->entry(label);
            if (still == nullptr || !still->view || !still->documents.reaches(generation, token))
              return;
            std::wstring text = to_wide(json);
            still->view->PostWebMessageAsJson(text.c_str());
          }};
}

void watch_download(WindowEntry& entry, ICoreWebView2DownloadStartingEventArgs* args) {
  Result<std::wstring> folder = downloads_folder();
  if (!folder) {
    args->put_Cancel(TRUE);
    return;
  }
  std::optional<StartedDownload> started = start_download(args, entry.on_download, *folder);
  ComPtr<ICoreWebView2DownloadOperation> operation;
  if (!started || FAILED(args->get_DownloadOperation(operation.out())) || !operation) return;
  using StateChanged =
      Handler<ICoreWebView2StateChangedEventHandler, IID_ICoreWebView2StateChangedEventHandler,
              ICoreWebView2DownloadOperation*, IUnknown*>;
  auto told = std::make_shared<bool>(false);
  DownloadHook hook = entry.on_download;  // lives as long as the download, not the window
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

void subscribe(WindowEntry& entry) {
  WindowRegistry* registry = entry.registry;
  const std::string label = entry.label;
  ICoreWebView2* view = entry.view.get();
  EventRegistrationToken token{};
  using NavigationStarting = Handler<ICoreWebView2NavigationStartingEventHandler,
                                     IID_ICoreWebView2NavigationStartingEventHandler,
                                     ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>;
  NavigationStarting::attach(
      [=](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        return with_entry(registry, label, [&](WindowEntry& found) {
          if (decide_navigation(args, found.approved, found.on_navigation)) {
            found.load_pending = true;
          }
        });
      },
      [&](auto* handler) { return view->add_NavigationStarting(handler, &token); });
  using SourceChanged =
      Handler<ICoreWebView2SourceChangedEventHandler, IID_ICoreWebView2SourceChangedEventHandler,
              ICoreWebView2*, ICoreWebView2SourceChangedEventArgs*>;
  SourceChanged::attach(
      [=](ICoreWebView2*, ICoreWebView2SourceChangedEventArgs* args) {
        return with_entry(registry, label,
                          [&](WindowEntry& found) { on_source_changed(found, args); });
      },
      [&](auto* handler) { return view->add_SourceChanged(handler, &token); });
  using ContentLoading =
      Handler<ICoreWebView2ContentLoadingEventHandler, IID_ICoreWebView2ContentLoadingEventHandler,
              ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*>;
  ContentLoading::attach(
      [=](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
        return with_entry(registry, label, [&](WindowEntry& found) {
          found.load_pending = false;
          found.documents.document_started();
        });
      },
      [&](auto* handler) { return view->add_ContentLoading(handler, &token); });
  using NavigationCompleted = Handler<ICoreWebView2NavigationCompletedEventHandler,
                                      IID_ICoreWebView2NavigationCompletedEventHandler,
                                      ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*>;
  NavigationCompleted::attach(
      [=](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) {
        return with_entry(registry, label, [](WindowEntry& found) { found.load_pending = false; });
      },
      [&](auto* handler) { return view->add_NavigationCompleted(handler, &token); });
  using NewWindow = Handler<ICoreWebView2NewWindowRequestedEventHandler,
                            IID_ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                            ICoreWebView2NewWindowRequestedEventArgs*>;
  NewWindow::attach(
      [=](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
        HRESULT result = S_OK;
        bool found_window = false;
        with_entry(registry, label, [&](WindowEntry& found) {
          found_window = true;
          on_new_window(found, args);
        });
        if (!found_window) args->put_Handled(TRUE);
        return result;
      },
      [&](auto* handler) { return view->add_NewWindowRequested(handler, &token); });
  using TitleChanged =
      Handler<ICoreWebView2DocumentTitleChangedEventHandler,
              IID_ICoreWebView2DocumentTitleChangedEventHandler, ICoreWebView2*, IUnknown*>;
  TitleChanged::attach(
      [=](ICoreWebView2*, IUnknown*) {
        return with_entry(registry, label, [](WindowEntry& found) { on_title(found); });
      },
      [&](auto* handler) { return view->add_DocumentTitleChanged(handler, &token); });
  using MessageReceived = Handler<ICoreWebView2WebMessageReceivedEventHandler,
                                  IID_ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                                  ICoreWebView2WebMessageReceivedEventArgs*>;
  MessageReceived::attach(
      [=](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        return with_entry(registry, label, [&](WindowEntry& found) {
          PageCallSite site = call_site(found);
          receive_web_message(site, args);
        });
      },
      [&](auto* handler) { return view->add_WebMessageReceived(handler, &token); });
  using ProcessFailed =
      Handler<ICoreWebView2ProcessFailedEventHandler, IID_ICoreWebView2ProcessFailedEventHandler,
              ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*>;
  ProcessFailed::attach(
      [=](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
        return with_entry(registry, label,
                          [&](WindowEntry& found) { on_process_failed(found, args); });
      },
      [&](auto* handler) { return view->add_ProcessFailed(handler, &token); });
  using CloseRequested =
      Handler<ICoreWebView2WindowCloseRequestedEventHandler,
              IID_ICoreWebView2WindowCloseRequestedEventHandler, ICoreWebView2*, IUnknown*>;
  CloseRequested::attach(
      [=](ICoreWebView2*, IUnknown*) {
        // The page closes its window as the user would: the listener may keep it.
        return with_entry(registry, label, [](WindowEntry& found) {
          HWND window = found.window;
          if (request_close(found) == CloseAnswer::Close) DestroyWindow(window);
        });
      },
      [&](auto* handler) { return view->add_WindowCloseRequested(handler, &token); });
  using FullScreenChanged = Handler<ICoreWebView2ContainsFullScreenElementChangedEventHandler,
                                    IID_ICoreWebView2ContainsFullScreenElementChangedEventHandler,
                                    ICoreWebView2*, IUnknown*>;
  FullScreenChanged::attach(
      [=](ICoreWebView2* sender, IUnknown*) {
        BOOL contains = FALSE;
        if (FAILED(sender->get_ContainsFullScreenElement(&contains))) return S_OK;
        return with_entry(registry, label, [&](WindowEntry& found) {
          element_full_screen_changed(found, contains != FALSE);
        });
      },
      [&](auto* handler) { return view->add_ContainsFullScreenElementChanged(handler, &token); });
  using KeyPressed =
      Handler<ICoreWebView2AcceleratorKeyPressedEventHandler,
              IID_ICoreWebView2AcceleratorKeyPressedEventHandler, ICoreWebView2Controller*,
              ICoreWebView2AcceleratorKeyPressedEventArgs*>;
  KeyPressed::attach(
      [=](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
        return with_entry(registry, label,
                          [&](WindowEntry& found) { on_key_pressed(found, args); });
      },
      [&](auto* handler) { return entry.controller->add_AcceleratorKeyPressed(handler, &token); });
  using PermissionRequested = Handler<ICoreWebView2PermissionRequestedEventHandler,
                                      IID_ICoreWebView2PermissionRequestedEventHandler,
                                      ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs*>;
  PermissionRequested::attach(
      [=](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) {
        bool answered = false;
        with_entry(registry, label, [&](WindowEntry& found) {
          answered = true;
          answer_permission_request(found.context->permissions, found.label, found.committed,
                                    found.channel_window, args);
        });
        // A window that is gone asks nothing of anyone.
        if (!answered) args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
        return S_OK;
      },
      [&](auto* handler) { return view->add_PermissionRequested(handler, &token); });
  if (auto downloads = entry.view.query<ICoreWebView2_4>(IID_ICoreWebView2_4)) {
    using DownloadStarting = Handler<ICoreWebView2DownloadStartingEventHandler,
                                     IID_ICoreWebView2DownloadStartingEventHandler, ICoreWebView2*,
                                     ICoreWebView2DownloadStartingEventArgs*>;
    DownloadStarting::attach(
        [=](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
          bool found_window = false;
          with_entry(registry, label, [&](WindowEntry& found) {
            found_window = true;
            watch_download(found, args);
          });
          // A download of a window that is gone goes nowhere the shell did not choose.
          if (!found_window) args->put_Cancel(TRUE);
          return S_OK;
        },
        [&](auto* handler) { return downloads->add_DownloadStarting(handler, &token); });
  }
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
  WindowRegistry* registry = entry.registry;
  const std::string label = entry.label;
  auto left = std::make_shared<std::size_t>(scripts.size());
  using ScriptAdded = Handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                              IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                              HRESULT, LPCWSTR>;
  for (const std::string& script : scripts) {
    std::wstring source = to_wide(script);
    ScriptAdded::attach(
        [registry, label, left](HRESULT, LPCWSTR) {
          if (--*left == 0) with_entry(registry, label, navigate_now);
          return S_OK;
        },
        [&](auto* handler) {
          return entry.view->AddScriptToExecuteOnDocumentCreated(source.c_str(), handler);
        });
  }
}

void on_controller(WindowEntry& entry, ICoreWebView2Controller* controller) {
  entry.controller = ComPtr<ICoreWebView2Controller>::share(controller);
  if (FAILED(controller->get_CoreWebView2(entry.view.out())) || !entry.view) {
    entry.view_failure = "the web view has no content";
    if (entry.serving) entry.serving->deny();
    return;
  }
  fit_view(entry);
  entry.controller->put_IsVisible(entry.webview_hidden ? FALSE : TRUE);
  apply_settings(entry);
  subscribe(entry);
  watch_outages(entry);
  remember_zoom(entry);
  watch_scheme_launches(entry);
  if (entry.serving) {
    // The page's request gets this view before it has navigated anywhere: the runtime loads the
    // page's address into it and keeps the opener.
    entry.serving->serve(entry.view.get());
    entry.serving.reset();
    return;
  }
  add_scripts_then_navigate(entry);
}

}  // namespace

void start_view(WindowEntry& entry, ICoreWebView2Environment* environment) {
  if (environment == nullptr) {
    entry.view_failure = "there is no WebView2 runtime";
    if (entry.serving) entry.serving->deny();
    return;
  }
  WindowRegistry* registry = entry.registry;
  const std::string label = entry.label;
  using ControllerMade = Handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                 IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                 HRESULT, ICoreWebView2Controller*>;
  HRESULT started = ControllerMade::attach(
      [registry, label](HRESULT result, ICoreWebView2Controller* controller) {
        return with_entry(registry, label, [&](WindowEntry& found) {
          if (FAILED(result) || controller == nullptr) {
            found.view_failure = "the web view cannot be made: " + hresult_text(result);
            if (found.serving) found.serving->deny();
            return;
          }
          on_controller(found, controller);
        });
      },
      [&](auto* handler) {
        return environment->CreateCoreWebView2Controller(entry.window, handler);
      });
  if (FAILED(started)) {
    entry.view_failure = "the web view cannot be made: " + hresult_text(started);
    if (entry.serving) entry.serving->deny();
  }
}

void fit_view(WindowEntry& entry) {
  if (!entry.controller) return;
  RECT client{};
  GetClientRect(entry.window, &client);
  entry.controller->put_Bounds(client);
}

void focus_view(WindowEntry& entry) {
  if (entry.controller) entry.controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

}  // namespace pravela::shell::windows
