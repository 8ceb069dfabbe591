// The shell's own commands a page may be granted: moving and maximizing its window, printing.
#include "pravela/shell/rules/window/window_specs.hpp"
#include "web/window_entry.hpp"
#include "web/window_table.hpp"

namespace pravela::shell::windows {
namespace {

CommandReply start_dragging(WindowEntry& entry) {
  // The press that asked for this has gone to the page already: the move follows the pointer
  // from where it is now, as a drag of the title bar would.
  ReleaseCapture();
  PostMessageW(entry.window, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
  return "null";
}

CommandReply toggle_maximize(WindowEntry& entry) {
  ShowWindow(entry.window, IsZoomed(entry.window) ? SW_RESTORE : SW_MAXIMIZE);
  return "null";
}

CommandReply print(WindowEntry& entry) {
  if (!entry.web.view) return fail("the page is not shown yet");
  // The system's dialog where the runtime has it, else the page's own print().
  if (auto printable = entry.web.view.query<ICoreWebView2_16>(IID_ICoreWebView2_16)) {
    if (SUCCEEDED(printable->ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND_SYSTEM))) return "null";
  }
  HRESULT result = entry.web.view->ExecuteScript(L"window.print();", nullptr);
  if (FAILED(result)) return fail("the page cannot be printed");
  return "null";
}

// Every command of the shell has its action here; one without is refused, never printed.
constexpr WindowCommandActions<WindowEntry> kActions{
    .start_dragging = start_dragging, .toggle_maximize = toggle_maximize, .print = print};

}  // namespace

std::optional<CommandReply> WindowTable::run_shell_command(const PageCall& call) {
  return run_window_command(*this, call, kActions);
}

}  // namespace pravela::shell::windows
