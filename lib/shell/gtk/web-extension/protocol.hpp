// What the host and the web-process extension agree on: the initialization data, the gate
// query and the messages of a page's call. Shared by both sides; no GTK or WebKit here.
#pragma once

namespace pravela::shell::gtk::protocol {

// The folder, next to the executable, that holds the extension.
inline constexpr char kExtensionFolder[] = "pravela-web-extension";
inline constexpr char kExtensionFile[] = "libpravela-web-extension.so";

// The custom scheme the extension asks "is this view a channel window?". The document makes the
// query to kGateQueryUrl, an address with no secret in it, since the page's resource timing may
// record it; the extension appends the per-run key as the request leaves the web process, and
// stops every other request to the scheme there. The answer is kGateYes or kGateNo.
inline constexpr char kGateScheme[] = "pravela-gate";
inline constexpr char kGateQueryUrl[] = "pravela-gate://gate/";
inline constexpr char kGateYes[] = "1";
inline constexpr char kGateNo[] = "0";

// Initialization data, a GVariant of this type: the gate query's key, the name of the window
// property that opens the gate for the window's own scripts, its per-run value (another secret
// than the key), and the name of the page-facing channel object.
inline constexpr char kInitDataType[] = "(ssss)";

// A page's call, extension -> view: (page id, frame id, the frame's address, command name,
// arguments as JSON text).
inline constexpr char kCallMessage[] = "pravela.call";
inline constexpr char kCallType[] = "(ttsss)";
// The view's reply: the result as JSON text, or the error text; both of type "s".
inline constexpr char kReplyResult[] = "pravela.result";
inline constexpr char kReplyError[] = "pravela.error";

// A frame's document whose origin is not the top document's, extension -> view, no parameters.
// Sent before any script of that document runs: the engine does not tell which frame makes a
// permission request or opens a window, so the host must know what else is in the page first.
inline constexpr char kOtherOriginMessage[] = "pravela.other-origin";

// The context menu's user data: whether the node under the pointer is in the top document.
inline constexpr char kMenuDataType[] = "(b)";

}  // namespace pravela::shell::gtk::protocol
