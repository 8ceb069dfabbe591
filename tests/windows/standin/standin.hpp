// A stand-in for the WebView2 runtime, for tests only: a WebView2Loader.dll whose environment,
// controllers and web views are small COM objects that model the events' order and arguments,
// not a browser. Nothing is fetched, parsed or run; a test plays the pages.
//
// The test and the stand-in talk through a folder named by PRAVELA_STANDIN (a Windows path):
//   events-<pid>.jsonl    one JSON object a line: what the program did and answered
//   commands-<pid>.jsonl  one JSON object a line, written by the test: what the pages do
// PRAVELA_STANDIN_FIRST may hold a JSON array of commands run as the environment is made, for
// the first load (navigation rules). Each process that loads the stand-in has its own pair (a
// second launch loads it too), and says "started" with its pid first. Everything runs on the thread
// that made the environment, from a timer, as the runtime calls back through that thread's message
// loop.
//
// Where the real runtime differs (known, and left out on purpose):
// - Events come one step after the call that caused them, but a whole navigation runs in one
//   step; the runtime spreads it over many turns of the message loop and the network.
// - A failed navigation raises NavigationStarting then NavigationCompleted (IsSuccess FALSE) and
//   nothing else; the runtime also commits its own error page (SourceChanged, ContentLoading with
//   IsErrorPage) before NavigationCompleted. A cancelled one ends with WebErrorStatus
//   OPERATION_CANCELED, as the runtime reports a cancel.
// - A top-level load of a web address gets one WebResourceResponseReceived, for its document's
//   request (always GET, without a fragment), after NavigationStarting and before SourceChanged;
//   the test's "answer" rule chooses its status and Retry-After. The runtime raises it for every
//   resource (frames, images, fetches) and for each redirect, and documents no order between it
//   and the navigation's events: it may come after ContentLoading. A document answered with 400
//   or more still commits and ends with IsSuccess FALSE and WebErrorStatus UNKNOWN; the runtime
//   may report other statuses there.
// - No script runs: document-start scripts, ExecuteScript and posted messages are recorded for
//   the test, and the test posts the pages' messages with the Source it chooses.
// - No frames: FrameNavigationStarting is raised only when the test asks for it.
// - A download "finishes" at once: the file is written where the program put ResultFilePath.
// - Settings are recorded, not enforced (a message posted with web messages off still arrives,
//   so that a test sees the program drop it).
// - The zoom is a number on the controller: the test's "zoom" stands for the user's keys or wheel,
//   and ZoomFactorChanged follows any change, the host's own included. The real runtime may also
//   keep a zoom of its own per site; nothing of that here.
// - A navigation to a scheme the view does not show (anything but http, https, about, data, blob)
//   that NavigationStarting let through raises LaunchingExternalUriScheme and ends cancelled; the
//   runtime may also ask the user first, and reports such an end in its own ways. The test's
//   "external-scheme" raises the event alone, as a popup or a frame would lead to it.
// - A context menu is the items the test lists; the runtime's own menu is not drawn, and a
//   command chosen is recorded, not run.
// - Interfaces the program may ask for beyond ICoreWebView2_11, ICoreWebView2_18,
//   ICoreWebView2Controller and the event arguments answer E_NOINTERFACE; methods not modelled
//   answer E_NOTIMPL.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "webview2_stubs.hpp"

namespace standin {

using Json = nlohmann::json;

// A COM object over a generated stub: counted, answering QueryInterface for the stub's chain.
template <class Stub, bool (*Offers)(REFIID)>
class Com : public Stub {
 public:
  virtual ~Com() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || Offers(id)) {
      *object = static_cast<Stub*>(this);
      this->AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<ULONG> references_{1};
};

std::string utf8(const wchar_t* text);
std::wstring wide(const std::string& text);
// A string handed out as the runtime does: CoTaskMemAlloc'd, the caller frees it.
HRESULT give(const std::wstring& text, LPWSTR* out);
HRESULT give_bool(bool value, BOOL* out);

// The event log and the test's commands.
void record(Json event);
void later(std::function<void()> task);
void start_channel();
// The desktop's services the program calls, recorded (desktop.cpp); a click on the tray icon
// as the notification area reports it (WM_CONTEXTMENU, WM_LBUTTONUP...).
void record_desktop();
bool tray_click(UINT event);
// Events whose add_ the runtime refuses from now on (E_OUTOFMEMORY), as a test asks.
std::set<std::string>& refused_events();
// One command of the test (commands.cpp).
void dispatch_command(const Json& command);

// The handlers of one object's events, by event name.
class Handlers {
 public:
  Handlers() = default;
  Handlers(const Handlers&) = delete;
  Handlers& operator=(const Handlers&) = delete;
  ~Handlers();
  HRESULT add(const char* event, IUnknown* handler, EventRegistrationToken* token);
  HRESULT remove(EventRegistrationToken token);
  bool any(const char* event) const;
  std::size_t count() const;  // handlers still added

  template <class Handler, class Sender, class Args>
  void raise(const char* event, Sender* sender, Args* args) {
    for (IUnknown* handler : take(event)) {
      static_cast<Handler*>(handler)->Invoke(sender, args);
      handler->Release();
    }
  }

 private:
  struct Entry {
    std::string event;
    std::int64_t token;
    IUnknown* handler;
  };
  std::vector<IUnknown*> take(const char* event) const;  // each with a reference
  std::vector<Entry> entries_;
  std::int64_t next_ = 1;
};

}  // namespace standin
