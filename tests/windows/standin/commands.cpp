// The test's commands: what the pages, the user and the runtime do. Each names its view by
// number; every answer of the program is recorded once its handlers (and deferrals) are done.
#include <shlobj.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "args.hpp"
#include "context_menu.hpp"
#include "view.hpp"

namespace standin {
namespace {

// Acts out, on the test's orders, what a page, a user or the runtime would do to the program.
// dispatch_command chooses the action by the "do" field. Event commands fill an argument object,
// raise the event and record the answer, through settle where a deferral is possible; those
// callbacks capture the view's number, as they may run long after the command. Other commands work
// on real windows, menus and dialogs through Win32. Fields are mostly optional: text_of, for one,
// gives an empty text for a missing or non-string field.
std::wstring text_of(const Json& command, const char* name) {
  auto found = command.find(name);
  return found != command.end() && found->is_string() ? wide(found->get<std::string>())
                                                      : std::wstring();
}

// Finds the number by comparing interface pointers, hence the cast to the same base type. 0 stands
// for a view that is not among the controllers.
int view_id(ICoreWebView2* view) {
  for (auto& [id, made] : controllers()) {
    if (static_cast<ICoreWebView2*>(made->view()) == view) return id;
  }
  return 0;
}

void message(View& view, const Json& command) {
  auto* args = new WebMessageArgs();
  args->source = text_of(command, "source");
  if (command.contains("text")) {
    args->text = text_of(command, "text");
    // A string message also has a JSON form, which is the quoted text: hi becomes "hi" with its
    // quotes. In the other branch a missing json field is sent as null.
    args->json = wide(Json(command["text"]).dump());
  } else {
    args->json = wide(command.value("json", Json()).dump());
  }
  view.handlers.raise<ICoreWebView2WebMessageReceivedEventHandler>("WebMessageReceived", &view,
                                                                   args);
  // Gives up only the creator's reference; a handler that took its own keeps the arguments alive.
  args->Release();
}

void new_window(View& view, const Json& command) {
  auto* args = new NewWindowArgs();
  args->uri = text_of(command, "uri");
  args->user = command.value("user", false);
  if (command.contains("place")) {
    const Json& place = command["place"];
    // All four numbers are needed, in the order left, top, width, height.
    args->features->place = RECT{place[0], place[1], place[2], place[3]};
  }
  view.handlers.raise<ICoreWebView2NewWindowRequestedEventHandler>("NewWindowRequested", &view,
                                                                   args);
  const int opener = view.id();
  // The raw pointer is good for as long as the callback can run: either it runs inside settle, or
  // the open deferral holds a reference. The Release below therefore has to come after settle.
  args->settle([args, opener] {
    // Looked up when the answer is final, because under a deferral the program may set the new
    // window late.
    const int served = view_id(args->new_window);
    record({{"e", "new-window-answer"},
            {"view", opener},
            {"uri", utf8(args->uri.c_str())},
            {"handled", args->handled},
            {"deferred", args->deferred()},
            {"new_view", served}});
    // Neither handled nor served: the runtime opens a window of its own.
    if (Controller* popup = served != 0 ? controller(served) : nullptr) {
      // Set before the navigation, so the popup already knows its opener when the load begins.
      popup->view()->opener = opener;
      popup->view()->start_navigation(args->uri, args->user);
    }
  });
  args->Release();
}

void permission(View& view, const Json& command) {
  auto* args = new PermissionArgs();
  args->uri = text_of(command, "uri");
  // The command gives the enum's number; 0 is the unknown permission.
  args->kind = static_cast<COREWEBVIEW2_PERMISSION_KIND>(command.value("kind", 0));
  args->user = command.value("user", true);
  view.handlers.raise<ICoreWebView2PermissionRequestedEventHandler>("PermissionRequested", &view,
                                                                    args);
  const int id = view.id();
  args->settle([args, id] {
    // The state is recorded as the enum's number: 0 default, 1 allow, 2 deny.
    record({{"e", "permission-answer"},
            {"view", id},
            {"state", static_cast<int>(args->state)},
            {"deferred", args->deferred()}});
  });
  args->Release();
}

// The user opens the context menu: the runtime's items as the test lists them, on a link or not,
// in the main frame or a frame.
void context_menu(View& view, const Json& command) {
  auto* args = new ContextMenuArgs();
  for (const Json& item : command.value("items", Json::array())) {
    auto* made = new MenuItem();
    made->name = text_of(item, "name");
    made->label = text_of(item, "label");
    made->command = item.value("id", 0);
    // Only the name makes a separator; the label and the command number are kept as given.
    if (made->name == L"separator") made->kind = COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SEPARATOR;
    made->enabled = item.value("enabled", true);
    // Pushed without a Release, so the list holds the reference that came with new.
    args->items->items.push_back(made);
  }
  args->target->page = view.source();
  args->target->link = text_of(command, "link");
  args->target->main_frame = command.value("main_frame", true);
  args->location = POINT{command.value("x", 20), command.value("y", 20)};
  // Asked before the event, so a handler that removes itself while running still counts as having
  // listened.
  const bool listened = view.handlers.any("ContextMenuRequested");
  view.handlers.raise<ICoreWebView2ContextMenuRequestedEventHandler>("ContextMenuRequested", &view,
                                                                     args);
  const int id = view.id();
  args->settle([args, id, listened] {
    record({{"e", "context-menu-answer"},
            {"view", id},
            {"listened", listened},
            {"handled", args->handled},
            {"selected", args->selected},
            {"deferred", args->deferred()}});
  });
  args->Release();
}

// Joins the user's Downloads folder and the name, without looking whether such a file exists. If
// the folder cannot be found the path is only a backslash and the name.
std::wstring downloads_proposal(const std::wstring& name) {
  PWSTR folder = nullptr;
  std::wstring path;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &folder))) path = folder;
  // Needed after a failure too; freeing null does nothing.
  CoTaskMemFree(folder);
  return path + L"\\" + name;
}

// The runtime's part once the program answered: the file is written where it was told to go.
void finish_download(DownloadStartingArgs& args, int view, const std::string& content) {
  // Recorded before any file is touched, so the test sees the program's choice even when writing
  // then fails.
  record({{"e", "download-answer"},
          {"view", view},
          {"cancel", args.cancel},
          {"handled", args.handled},
          {"path", utf8(args.path.c_str())},
          {"deferred", args.deferred()}});
  DownloadOperation& operation = *args.operation;
  if (args.cancel) {
    operation.state = COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED;
  } else if (FILE* file = _wfopen(args.path.c_str(), L"wbx")) {
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
    // Set only on success: after a cancelled or failed download the operation reports an empty
    // path.
    operation.path = args.path;
    operation.state = COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED;
  } else {
    // Opening fails for a missing folder and also for an existing file, because of the x in the
    // mode, so a file already there is not overwritten.
    operation.state = COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED;
  }
  // The event carries no arguments. Handlers ask the operation for its state and path, so both
  // must be set before this.
  operation.handlers.raise<ICoreWebView2StateChangedEventHandler>("StateChanged", &operation,
                                                                  static_cast<IUnknown*>(nullptr));
  record({{"e", "download-state"},
          {"view", view},
          {"state", static_cast<int>(operation.state)},
          {"path", utf8(operation.path.c_str())}});
}

void download(View& view, const Json& command) {
  auto* args = new DownloadStartingArgs();
  args->operation->uri = text_of(command, "uri");
  args->operation->mime = text_of(command, "mime");
  args->operation->disposition = text_of(command, "disposition");
  // This is what the program sees as the proposal, and where the file goes unless it puts another
  // path.
  args->path = downloads_proposal(text_of(command, "name"));
  view.handlers.raise<ICoreWebView2DownloadStartingEventHandler>("DownloadStarting", &view, args);
  const int id = view.id();
  // Copied into the callback, since the command need not live until a deferral completes.
  std::string content = command.value("content", std::string("stand-in download"));
  args->settle([args, id, content] { finish_download(*args, id, content); });
  args->Release();
}

// Only raises the event: no process is ended here, and the view is left as it is.
void crash(View& view, const Json& command) {
  auto* args = new ProcessFailedArgs();
  args->kind = static_cast<COREWEBVIEW2_PROCESS_FAILED_KIND>(command.value(
      "kind", static_cast<int>(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED)));
  view.handlers.raise<ICoreWebView2ProcessFailedEventHandler>("ProcessFailed", &view, args);
  args->Release();
}

// Accelerator keys are an event of the controller, not of the view. These arguments offer no
// deferral, so the answer is final once raise returns.
void key(Controller& controller, const Json& command) {
  auto* args = new KeyPressedArgs();
  args->key = command.value("key", 0u);
  args->kind = static_cast<COREWEBVIEW2_KEY_EVENT_KIND>(command.value("kind", 0));
  controller.handlers.raise<ICoreWebView2AcceleratorKeyPressedEventHandler>("AcceleratorKeyPressed",
                                                                            &controller, args);
  record({{"e", "key-answer"},
          {"view", controller.view()->id()},
          {"key", args->key},
          {"handled", args->handled}});
  args->Release();
}

// The event has no deferral, so cancel can be read straight after raise. A cancelled navigation
// ends here, and one to an address the view shows itself is only recorded.
void frame_navigation(View& view, const Json& command) {
  auto* args = new NavigationStartingArgs();
  args->uri = text_of(command, "uri");
  args->user = command.value("user", false);
  view.handlers.raise<ICoreWebView2NavigationStartingEventHandler>("FrameNavigationStarting", &view,
                                                                   args);
  record({{"e", "frame-navigation-answer"},
          {"view", view.id()},
          {"listened", view.handlers.any("FrameNavigationStarting")},
          {"cancelled", args->cancel}});
  // A frame let through to a scheme the view does not show goes on to the system's launch.
  if (!args->cancel && !shown_by_the_view(args->uri)) view.launch_external(args->uri, args->user);
  args->Release();
}

// The window the program gave the view, as the user sees it.
void window(View& view) {
  // The view's parent may be a child window, so this climbs to the top-level window that the user
  // sees.
  HWND top = GetAncestor(view.parent, GA_ROOT);
  wchar_t title[256] = {};
  GetWindowTextW(top, title, 256);
  RECT place{};
  GetWindowRect(top, &place);
  MONITORINFO monitor{};
  // GetMonitorInfoW fails unless the size is filled in first.
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(top, MONITOR_DEFAULTTONEAREST), &monitor);
  // The whole monitor, including the part under the taskbar, so a full-screen window can be
  // compared with it.
  const RECT& screen = monitor.rcMonitor;
  // WS_CAPTION is made of two style bits, so "framed" compares with the full mask: a window with
  // only a thin border does not count. The rect holds edges, right and bottom, not a size.
  record({{"e", "window"},
          {"view", view.id()},
          {"monitor", {screen.left, screen.top, screen.right, screen.bottom}},
          {"framed", (GetWindowLongPtrW(top, GWL_STYLE) & WS_CAPTION) == WS_CAPTION},
          {"exists", IsWindow(top) != FALSE},
          {"visible", IsWindowVisible(top) != FALSE},
          {"title", utf8(title)},
          {"rect", {place.left, place.top, place.right, place.bottom}},
          {"closed", view.closed}});
}

// A rule names no view, so it can be among the first commands, before any view exists.
void rule(const Json& command) {
  NavigationRule made;
  made.prefix = text_of(command, "prefix");
  made.action = command.value("action", std::string());
  made.status = static_cast<COREWEBVIEW2_WEB_ERROR_STATUS>(
      command.value("status", static_cast<int>(COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT)));
  made.to = text_of(command, "to");
  made.times = command.value("times", -1);
  made.http_status = command.value("http_status", 200);
  made.retry_after = text_of(command, "retry_after");
  add_rule(std::move(made));
}

// The user at the tray icon: the context-menu gesture or a left click, as the notification area
// reports them to the program.
void tray(const Json& command) {
  const std::string gesture = command.value("gesture", std::string("menu"));
  // Any gesture other than "menu" ends in a button release.
  UINT event = gesture == "menu" ? WM_CONTEXTMENU : WM_LBUTTONUP;
  // A left click is a press and then a release. Only the result of the last message is recorded as
  // delivered.
  if (gesture == "left") tray_click(WM_LBUTTONDOWN);
  record({{"e", "tray-click"}, {"gesture", gesture}, {"delivered", tray_click(event)}});
}

// The user picks an item of the open popup menu by its text, with the keyboard.
void choose(const Json& command) {
  // #32768 is the window class Windows gives to popup menus.
  HWND menu_window = FindWindowW(L"#32768", nullptr);
  HMENU menu =
      menu_window != nullptr
          ? reinterpret_cast<HMENU>(SendMessageW(menu_window, 0x01E1 /*MN_GETHMENU*/, 0, 0))
          : nullptr;
  Json items = Json::array();
  int chosen = -1;
  const std::wstring wanted = text_of(command, "text");
  // Without an open menu the loop does not run, so an empty list and -1 are recorded.
  for (int i = 0; menu != nullptr && i < GetMenuItemCount(menu); ++i) {
    wchar_t text[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
    items.push_back(utf8(text));
    // The text must match as the menu stores it, including any & that marks a shortcut letter.
    // With equal texts the last one wins.
    if (wanted == text) chosen = i;
  }
  record({{"e", "menu"}, {"items", items}, {"chosen", chosen}});
  if (chosen < 0) return;
  // The keyboard passes over separators.
  for (int i = 0; i <= chosen; ++i) {
    if ((GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) == 0) {
      PostMessageW(menu_window, WM_KEYDOWN, VK_DOWN, 0);
    }
  }
  // Posted like the arrows, so the menu's own message loop takes the keys in order.
  PostMessageW(menu_window, WM_KEYDOWN, VK_RETURN, 0);
}

// The user at a dialog of the program (a question it asks, a window of its own): what it says,
// then the answer chosen in a drop-down list or the button pressed, by their texts. Recorded as not
// found while no dialog of this process is on screen.
BOOL CALLBACK gather_texts(HWND child, LPARAM into) {
  wchar_t class_name[32] = {};
  wchar_t text[512] = {};
  GetClassNameW(child, class_name, 32);
  GetWindowTextW(child, text, 512);
  // Hidden controls and those without text are left out: only what the user can read is reported.
  if (IsWindowVisible(child) && text[0] != L'\0') {
    reinterpret_cast<Json*>(into)->push_back({{"class", utf8(class_name)}, {"text", utf8(text)}});
  }
  // TRUE keeps the enumeration going to the next child.
  return TRUE;
}

// Every dialog of this process on screen, the topmost first.
BOOL CALLBACK find_dialogs(HWND window, LPARAM found) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t class_name[16] = {};
  GetClassNameW(window, class_name, 16);
  // #32770 is the class of standard Windows dialogs, message boxes included. The process check
  // leaves out dialogs of other programs.
  if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
      std::wstring_view(class_name) == L"#32770") {
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  }
  return TRUE;
}

// The user picks an item of the dialog's first drop-down list that offers it and shows another,
// as the keyboard would: the selection changes and the dialog is told.
bool choose_in_dialog(HWND found, const std::wstring& wanted) {
  // No text means that the command asked for no choice.
  if (wanted.empty()) return false;
  for (HWND list = FindWindowExW(found, nullptr, L"ComboBox", nullptr); list != nullptr;
       list = FindWindowExW(found, list, L"ComboBox", nullptr)) {
    // Finds the whole text, ignoring case; -1 starts the search at the first item.
    LRESULT item = SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>(wanted.c_str()));
    // A list that already shows the text is passed over, so when two lists offer the same entries
    // the choice goes to the next one.
    if (item == CB_ERR || item == SendMessageW(list, CB_GETCURSEL, 0, 0)) continue;
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    // CB_SETCURSEL does not notify the parent, so the dialog would not learn of the change without
    // this message.
    PostMessageW(found, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
    return true;
  }
  return false;
}

void dialog(const Json& command) {
  std::vector<HWND> dialogs;
  EnumWindows(find_dialogs, reinterpret_cast<LPARAM>(&dialogs));
  if (dialogs.empty()) {
    record({{"e", "dialog"}, {"found", false}});
    return;
  }
  // If several dialogs are open, the topmost is the one the user would answer.
  HWND found = dialogs.front();
  wchar_t title[256] = {};
  GetWindowTextW(found, title, 256);
  Json texts = Json::array();
  EnumChildWindows(found, gather_texts, reinterpret_cast<LPARAM>(&texts));
  const std::wstring wanted = text_of(command, "press");
  HWND button = nullptr;
  for (HWND child = FindWindowExW(found, nullptr, L"Button", nullptr); child != nullptr;
       child = FindWindowExW(found, child, L"Button", nullptr)) {
    wchar_t text[128] = {};
    GetWindowTextW(child, text, 128);
    // Compared with the full caption, including any & in it. Only direct children of the dialog
    // are searched.
    if (wanted == text) button = child;
  }
  // Done before the button is pressed: both notices are posted to the queue, so the dialog hears
  // of the selection before the click.
  const bool chosen = choose_in_dialog(found, text_of(command, "choose"));
  HWND owner = GetWindow(found, GW_OWNER);
  wchar_t owner_title[256] = {};
  if (owner != nullptr) GetWindowTextW(owner, owner_title, 256);
  record({{"e", "dialog"},
          {"found", true},
          {"title", utf8(title)},
          {"owner", utf8(owner_title)},
          {"texts", texts},
          {"pressed", button != nullptr},
          {"chosen", chosen},
          {"dialogs", dialogs.size()}});
  // Posted after the record. A sent click would hold this function until the dialog had dealt with
  // it, which may include opening another dialog.
  if (button != nullptr) PostMessageW(button, BM_CLICK, 0, 0);
}

}  // namespace

// A command that ran ends with a "done" event that repeats its seq, so the test can match the two.
// Unknown commands and those without a live view get their own event and no "done".
void dispatch_command(const Json& command) {
  const std::string what = command.value("do", std::string());
  // These act on the whole program and are handled before any view is looked up.
  if (what == "rule" || what == "tray" || what == "choose" || what == "refuse-handler" ||
      what == "dialog") {
    if (what == "dialog") dialog(command);
    if (what == "rule") rule(command);
    // Touches only later registrations, since Handlers::add looks at the set when it is called;
    // handlers already added stay.
    if (what == "refuse-handler") refused_events().insert(command.value("event", std::string()));
    if (what == "tray") tray(command);
    if (what == "choose") choose(command);
    record({{"e", "done"}, {"do", what}, {"seq", command.value("seq", 0)}});
    return;
  }
  // A command that names no view means view 1.
  Controller* found = controller(command.value("view", 1));
  if (found == nullptr || found->view()->closed) {
    record({{"e", "no-view"}, {"command", command}});
    return;
  }
  View& view = *found->view();
  if (what == "navigate") {
    view.start_navigation(text_of(command, "uri"), command.value("user", true));
  } else if (what == "commit") {
    view.commit_held();
  } else if (what == "message") {
    message(view, command);
  } else if (what == "new-window") {
    new_window(view, command);
  } else if (what == "permission") {
    permission(view, command);
  } else if (what == "download") {
    download(view, command);
  } else if (what == "crash") {
    crash(view, command);
  } else if (what == "full-screen") {
    view.set_full_screen(command.value("on", true));
  } else if (what == "key") {
    key(*found, command);
  } else if (what == "title") {
    view.set_title(text_of(command, "title"));
  } else if (what == "close-request") {
    // This event has no arguments, so null is passed.
    view.handlers.raise<ICoreWebView2WindowCloseRequestedEventHandler>(
        "WindowCloseRequested", &view, static_cast<IUnknown*>(nullptr));
  } else if (what == "frame-navigation") {
    frame_navigation(view, command);
  } else if (what == "window") {
    window(view);
  } else if (what == "move") {
    // The user moves and sizes the window (outer place and size).
    const Json& place = command["rect"];
    // The rect here is left, top, width, height, while the window command reports edges: moving to
    // 100, 50, 800, 600 is reported as 100, 50, 900, 650. The flags keep the stacking order and
    // the focus as they are.
    SetWindowPos(GetAncestor(view.parent, GA_ROOT), nullptr, place[0], place[1], place[2], place[3],
                 SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (what == "context-menu") {
    context_menu(view, command);
  } else if (what == "zoom") {
    // Zoom belongs to the controller, so this does not go through the view.
    found->zoom_by_user(command.value("factor", 1.0));
  } else if (what == "external-scheme") {
    view.launch_external(text_of(command, "uri"), command.value("user", false));
  } else {
    record({{"e", "bad-command"}, {"command", command}});
    return;
  }
  // Means that the action was carried out, not that the program has answered: an answer under a
  // deferral may be recorded later.
  record({{"e", "done"}, {"do", what}, {"view", view.id()}, {"seq", command.value("seq", 0)}});
}

}  // namespace standin
