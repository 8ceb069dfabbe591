// The runtime's events a window listens to, as rows of one table (view_setup.cpp): each row names
// an event and what the window does on it, `listen<NavigationStarting, on_navigation_starting>()`.
// A row's handler finds its window again by label at every call (the window may be gone by the
// time the runtime calls), keeps its token in the window's entry, and is taken back when the window
// closes. UI thread only.
//
// Another event: its line below (the object it is added to, its name, its handler's interface),
// a body `void on_x(WindowEntry& entry, ArgsInterface* args)`, and its row in the table. A row may
// add what a window that is gone answers: `listen<Event, on_x, on_x_gone>()`,
// `void(ArgsInterface*)`.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "web/com_callback.hpp"
#include "web/window_entry.hpp"
#include "web/window_table.hpp"

namespace pravela::shell::windows {

#define PRAVELA_WEBVIEW2_EVENT(Source, Name, HandlerInterface)       \
  struct Name {                                                      \
    static constexpr std::string_view name = #Name;                  \
    static constexpr auto add = &Source::add_##Name;                 \
    static constexpr auto remove = &Source::remove_##Name;           \
    static constexpr const IID& handler_id = IID_##HandlerInterface; \
  };

PRAVELA_WEBVIEW2_EVENT(ICoreWebView2, NavigationStarting,
                       ICoreWebView2NavigationStartingEventHandler)
PRAVELA_WEBVIEW2_EVENT(ICoreWebView2, FrameNavigationStarting,
                       ICoreWebView2NavigationStartingEventHandler)
PRAVELA_WEBVIEW2_EVENT(ICoreWebView2, SourceChanged, ICoreWebView2SourceChangedEventHandler)
PRAVELA_WEBVIEW2_EVENT(ICoreWebView2, ContentLoading, ICoreWebView2ContentLoadingEventHandler)
PRAVELA_WEBVIEW2_EVENT(ICoreWebView2, NavigationCompleted,
                       ICoreWebView2NavigationCompletedEventHandler)
PRAVELA_WEBVIEW2_EVENT(ICoreWebView2, NewWindowRequested,
                       ICoreWebView2NewWindowRequestedEventHandler)
PRAVELA_WEBVIEW2_EVENT(ICoreWebView2, DocumentTitleChanged,
                       ICoreWebView2DocumentTitleChangedEventHandler)
PRAVELA_WEBVIEW2_EVENT(ICoreWebView2, WebMessageReceived,
                       ICoreWebView2WebMessageReceivedEventHandler)
PRAVELA_WEBVIEW2_EVENT(ICoreWebView2, ProcessFailed, ICoreWebView2ProcessFailedEventHandler)
PRAVELA_WEBVIEW2_EVENT(ICoreWebView2, WindowCloseRequested,
                       ICoreWebView2WindowCloseRequestedEventHandler)
PRAVELA_WEBVIEW2_EVENT(ICoreWebView2, ContainsFullScreenElementChanged,
                       ICoreWebView2ContainsFullScreenElementChangedEventHandler)
PRAVELA_WEBVIEW2_EVENT(ICoreWebView2, PermissionRequested,
                       ICoreWebView2PermissionRequestedEventHandler)
PRAVELA_WEBVIEW2_EVENT(ICoreWebView2Controller, AcceleratorKeyPressed,
                       ICoreWebView2AcceleratorKeyPressedEventHandler)
PRAVELA_WEBVIEW2_EVENT(ICoreWebView2Controller, ZoomFactorChanged,
                       ICoreWebView2ZoomFactorChangedEventHandler)
PRAVELA_WEBVIEW2_EVENT(ICoreWebView2_2, WebResourceResponseReceived,
                       ICoreWebView2WebResourceResponseReceivedEventHandler)
PRAVELA_WEBVIEW2_EVENT(ICoreWebView2_4, DownloadStarting, ICoreWebView2DownloadStartingEventHandler)
PRAVELA_WEBVIEW2_EVENT(ICoreWebView2_11, ContextMenuRequested,
                       ICoreWebView2ContextMenuRequestedEventHandler)
PRAVELA_WEBVIEW2_EVENT(ICoreWebView2_18, LaunchingExternalUriScheme,
                       ICoreWebView2LaunchingExternalUriSchemeEventHandler)

#undef PRAVELA_WEBVIEW2_EVENT

// One row of the table: the event, for the error that names it, and how its handler is added.
struct EventRegistration {
  std::string_view event;
  // Adds the handler and keeps its token in the entry: S_OK; S_FALSE when this runtime has not
  // the interface the event belongs to (nothing added: the runtime does its own part); else the
  // runtime's refusal.
  HRESULT (*add)(WindowEntry& entry);
};

namespace view_events {

template <class Add>
struct AddTraits;
template <class Source, class Interface>
struct AddTraits<HRESULT (Source::*)(Interface*, EventRegistrationToken*)> {
  using SourceType = Source;
  using HandlerType = Interface;
};

template <class Invoke>
struct InvokeTraits;
template <class Interface, class Sender, class Args>
struct InvokeTraits<HRESULT (Interface::*)(Sender, Args)> {
  template <const IID& kId>
  using HandlerType = Handler<Interface, kId, Sender, Args>;
  using ArgsType = Args;
};

// The view's later interfaces that events belong to; a runtime may lack them.
template <class Source>
inline constexpr const IID* kLaterView = nullptr;
template <>
inline constexpr const IID* kLaterView<ICoreWebView2_2> = &IID_ICoreWebView2_2;
template <>
inline constexpr const IID* kLaterView<ICoreWebView2_4> = &IID_ICoreWebView2_4;
template <>
inline constexpr const IID* kLaterView<ICoreWebView2_11> = &IID_ICoreWebView2_11;
template <>
inline constexpr const IID* kLaterView<ICoreWebView2_18> = &IID_ICoreWebView2_18;

template <class Source>
ComPtr<Source> source_of(const WindowEntry& entry) {
  if constexpr (std::is_same_v<Source, ICoreWebView2Controller>) {
    return entry.web.controller;
  } else if constexpr (std::is_same_v<Source, ICoreWebView2>) {
    return entry.web.view;
  } else {
    static_assert(kLaterView<Source> != nullptr, "name the interface's identifier above");
    return entry.web.view.template query<Source>(*kLaterView<Source>);
  }
}

template <class Event, auto OnEvent, auto OnGone>
HRESULT add_listener(WindowEntry& entry) {
  using Source = typename AddTraits<std::remove_cv_t<decltype(Event::add)>>::SourceType;
  using Interface = typename AddTraits<std::remove_cv_t<decltype(Event::add)>>::HandlerType;
  using Invoked = InvokeTraits<decltype(&Interface::Invoke)>;
  using Args = typename Invoked::ArgsType;
  ComPtr<Source> source = source_of<Source>(entry);
  if (!source) return S_FALSE;
  WindowTable* table = entry.table;
  EventRegistrationToken token{};
  HRESULT added = Invoked::template HandlerType<Event::handler_id>::attach(
      [table, label = entry.label](auto, Args args) {
        if (WindowEntry* found = table->entry(label)) {
          OnEvent(*found, args);
        } else if constexpr (!std::is_same_v<decltype(OnGone), std::nullptr_t>) {
          OnGone(args);
        }
        return S_OK;
      },
      [&](Interface* handler) { return (source.get()->*Event::add)(handler, &token); });
  if (FAILED(added)) return added;
  entry.web.listeners.keep([source, token] { (source.get()->*Event::remove)(token); });
  return S_OK;
}

}  // namespace view_events

template <class Event, auto OnEvent, auto OnGone = nullptr>
constexpr EventRegistration listen() {
  return EventRegistration{Event::name, &view_events::add_listener<Event, OnEvent, OnGone>};
}

}  // namespace pravela::shell::windows
