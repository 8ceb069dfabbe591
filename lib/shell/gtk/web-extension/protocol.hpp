// What the host and the web-process extension agree on: the initialization data, the gate
// query and the messages of a page's call. Shared by both sides; no GTK or WebKit here.
#pragma once

namespace pravela::shell::gtk::protocol {

// The folder, next to the executable, that holds the extension.
inline constexpr char kExtensionFolder[] = "pravela-web-extension";
inline constexpr char kExtensionFile[] = "libpravela-web-extension.so";

// The custom scheme the extension asks "is this view a channel window?". The query's address is
// kGateScheme "://gate/" followed by the per-run token; the answer is kGateYes or kGateNo.
inline constexpr char kGateScheme[] = "pravela-gate";
inline constexpr char kGateYes[] = "1";
inline constexpr char kGateNo[] = "0";

// Initialization data, a GVariant of this type: the gate query's address, the name of the
// window property that opens the gate for the window's own scripts, its per-run value, and the
// name of the page-facing channel object.
inline constexpr char kInitDataType[] = "(ssss)";

// A page's call, extension -> view: (page id, frame id, the frame's address, command name,
// arguments as JSON text).
inline constexpr char kCallMessage[] = "pravela.call";
inline constexpr char kCallType[] = "(ttsss)";
// The view's reply: the result as JSON text, or the error text; both of type "s".
inline constexpr char kReplyResult[] = "pravela.result";
inline constexpr char kReplyError[] = "pravela.error";

}  // namespace pravela::shell::gtk::protocol
