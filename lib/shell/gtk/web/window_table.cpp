/*
 * Builds windows on the UI thread and keeps each under its label until it is destroyed. After init
 * has set up the web context and the command channel, build_on_ui checks the spec, makes a view
 * and a hidden window around it, and stores the wired entry; start then either gives the view to a
 * page's popup request or loads the first address. Signal handlers hold a bare pointer to the
 * entry, so forget disconnects them before freeing it. The tracker works in physical pixels and
 * GTK in logical ones, so the scale factor is applied between the two.
 */
#include "web/window_table.hpp"

#include <algorithm>
#include <utility>

#include "pravela/shell/plumbing/tasks.hpp"
#include "pravela/shell/rules/window/window_specs.hpp"
#include "web/engine_tuning.hpp"
#include "web/find_bar.hpp"
#include "web/overlay_icon.hpp"
#include "web/page_scripts.hpp"
#include "web/shared_web_context.hpp"
#include "web/user_input.hpp"
#include "web/window_entry.hpp"
#include "web/window_handle.hpp"
#include "web/window_limits.hpp"

namespace pravela::shell::gtk {
namespace {

GObjectPtr<WebKitSettings> principal_settings() {
  auto settings = adopt_object(webkit_settings_new());
  // Without this a window.open outside a user gesture never reaches `create`, so the
  // new-window hook could not decide it: the hook is the policy.
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), TRUE);
  tune_engine_settings(settings.get());
  return settings;
}

WindowHooks take_hooks(WindowSpec& spec) {
  return {.navigation = std::move(spec.on_navigation),
          .new_window = std::move(spec.on_new_window),
          .download = std::move(spec.on_download),
          .title = std::move(spec.on_title)};
}

// A popup's view is related to its opener's, and runs the opener's content manager, gated out.
WebKitWebView* popup_view(const PopupOpener& related, PopupReadiness& popup) {
  // The opener's size is taken in GTK's logical pixels. Negative values are raised to 0 first,
  // since the cast to unsigned would turn -1 into 4294967295.
  GtkAllocation opener{};
  gtk_widget_get_allocation(GTK_WIDGET(related.opener()), &opener);
  popup.opener_size = {static_cast<std::uint32_t>(std::max(opener.width, 0)),
                       static_cast<std::uint32_t>(std::max(opener.height, 0))};
  return WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(related.opener()));
}

// The GtkWindow around the view, hidden, as its settings describe it.
GObjectPtr<GtkWindow> new_window(const ShellContext& context, const WindowSpec& spec,
                                 WebKitWebView* view) {
  // GTK itself owns the first reference to a toplevel until gtk_widget_destroy, so the function
  // returns an added reference instead of adopting this one.
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(widget);
  if (context.application != nullptr) gtk_window_set_application(window, context.application);
  gtk_window_set_title(window, spec.title.c_str());
  // The label as the window's role (WM_WINDOW_ROLE): window managers and tests can tell the
  // windows apart whatever their titles say.
  gtk_window_set_role(window, spec.label.c_str());
  LogicalSize size = spec.inner_size.value_or(kDefaultInnerSize);
  gtk_window_set_default_size(window, static_cast<gint>(size.width),
                              static_cast<gint>(size.height));
  if (spec.min_inner_size) apply_minimum_size(window, *spec.min_inner_size);
  gtk_container_add(GTK_CONTAINER(widget), add_find_bar(view));
  // Only the view is marked visible here; nothing appears until the window around it is shown.
  gtk_widget_show(GTK_WIDGET(view));
  if (spec.shell_handles_dropped_files) {
    // The shell takes drops for itself, which here means the page never sees them.
    gtk_drag_dest_unset(GTK_WIDGET(view));
  }
  return ref_object(window);
}

// The tracked placement starts from the settings, hidden.
void place_new_window(WindowEntry& entry, const WindowSpec& spec) {
  // The spec's numbers are logical: 800 x 600 at scale 2 is tracked as 1600 x 1200, while
  // gtk_window_move gets the position unscaled. Without a position in the spec, neither the window
  // nor the tracker is given one.
  GtkWindow* window = entry.window.get();
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  const LogicalSize size = spec.inner_size.value_or(kDefaultInnerSize);
  entry.tracker.resized_to({size.width * static_cast<std::uint32_t>(scale),
                            size.height * static_cast<std::uint32_t>(scale)});
  if (spec.position) {
    gtk_window_move(window, spec.position->x, spec.position->y);
    entry.tracker.moved_to({spec.position->x * scale, spec.position->y * scale});
  }
  entry.tracker.placement().visible = false;
}

}  // namespace

WindowTable::WindowTable(ShellContext& context) : context_(context) {}

// Windows go first, while the channel and web context their entries may still use exist.
WindowTable::~WindowTable() {
  close_all();
}

Status WindowTable::init() {
  if (web_context_) return {};
  if (context_.app == nullptr || context_.ui == nullptr) {
    return fail("the window table needs the application and its UI thread");
  }
  SharedWebContextHooks hooks;
  // Both hooks look the entry up at each call instead of capturing one, so a view without an entry
  // is no channel view and gets an empty download hook.
  hooks.is_channel_view = [](WebKitWebView* view) {
    WindowEntry* entry = entry_of_view(view);
    return entry != nullptr && entry->channel_window && !shows_failure_page(*entry);
  };
  hooks.download_hook = [](WebKitWebView* view) {
    WindowEntry* entry = entry_of_view(view);
    return entry != nullptr ? entry->hooks.download : DownloadHook{};
  };
  auto web_context = SharedWebContext::create(context_.identifier, std::move(hooks));
  if (!web_context) return failure_of(web_context);
  web_context_ = std::move(*web_context);

  TaskSpawner spawn = context_.spawn;
  if (!spawn) return fail("the window table needs a way to run host commands on a worker");
  channel_ = std::make_unique<CommandChannel>(
      *context_.app, *context_.ui, context_.permissions, context_.command_handler,
      [this](const PageCall& call, Window&) { return run_shell_command(call); }, spawn,
      context_.ui_thread_commands);
  return {};
}

Result<std::shared_ptr<Window>> WindowTable::build(WindowSpec spec) {
  if (context_.ui == nullptr) return fail("the window table is not initialized");
  // The lambda borrows spec from this stack frame, which holds because run_on_ui returns only once
  // the lambda has given its result.
  return run_on_ui(*context_.ui, [&] { return build_on_ui(std::move(spec)); });
}

Result<std::shared_ptr<Window>> WindowTable::build_on_ui(WindowSpec spec) {
  if (!web_context_) return fail("the window table is not initialized");
  // A null environment, or one of another type, gives null here and means a principal window. The
  // pointer is borrowed from spec.environment, so spec has to live until start returns.
  const auto* related = dynamic_cast<const PopupOpener*>(spec.environment.get());
  if (Status usable = check_window_spec(spec, related != nullptr); !usable)
    return failure_of(usable);
  // Checked before any widget exists, so a refused label leaves nothing to undo.
  if (entries_.contains(spec.label)) return fail("a window labelled " + spec.label + " exists");

  auto entry = std::make_unique<WindowEntry>();
  entry->table = this;
  entry->context = &context_;
  entry->label = spec.label;
  entry->hooks = take_hooks(spec);
  entry->channel_window = related == nullptr;
  entry->handles_dropped_files = spec.shell_handles_dropped_files;
  if (spec.home) entry->outage.rule.set_home(spec.home->href());
  // The view comes before the window because new_window packs it inside; the tracker is seeded
  // before keep connects the signals that update it.
  entry->view = related != nullptr ? popup_view(*related, entry->popup) : principal_view(spec);
  entry->window = new_window(context_, spec, entry->view);
  place_new_window(*entry, spec);
  return start(keep(std::move(entry)), spec, related);
}

WebKitWebView* WindowTable::principal_view(const WindowSpec& spec) const {
  // Its own content manager, with its scripts behind the gate.
  auto manager = adopt_object(webkit_user_content_manager_new());
  add_page_scripts(manager.get(), spec.document_start_scripts, web_context_->gate_property(),
                   web_context_->gate_token());
  auto settings = principal_settings();
  // The web context and content manager can only be given at construction, hence g_object_new. The
  // view takes its own references, so the local pointers may drop theirs on return.
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_->context(),
                                      "user-content-manager", manager.get(), "settings",
                                      settings.get(), nullptr));
}

WindowEntry& WindowTable::keep(std::unique_ptr<WindowEntry> entry) {
  WindowEntry& kept = *entry;
  attach_entry(kept);
  connect_view_signals(kept);
  connect_window_signals(kept);
  connect_user_input(kept);
  return entries_.keep(std::move(entry));
}

Result<std::shared_ptr<Window>> WindowTable::start(WindowEntry& built, const WindowSpec& spec,
                                                   const PopupOpener* related) {
  // Only the first window built for a request serves it. Once request->built is set, a further
  // build with the same opener takes the ordinary path below and loads its address itself.
  PopupRequest* request = related != nullptr ? related->request() : nullptr;
  if (request != nullptr && request->built == nullptr) {
    // WebKit loads the requested address into this view itself once `create` returns it. The
    // requested geometry comes with ready-to-show, computed from the view's size: the window
    // stays unrealized (and the view unallocated) until then, or a request for 400 x 300 comes
    // out as the minimum 100 x 100.
    apply_window_icon(built.window.get(), context_.default_icons, std::nullopt);
    request->built = built.view;
    built.popup.serving_request = true;
    built.popup.show_when_ready = spec.visible;
    return handle(built.label);
  }
  // The request goes first: the engine starts its web and network processes from it, and the
  // window's icons, realizing it (an X window, its properties, round trips to the display) and
  // placing it run while they start instead of before.
  webkit_web_view_load_uri(built.view, spec.initial_url.href().c_str());
  GtkWidget* window = GTK_WIDGET(built.window.get());
  apply_window_icon(GTK_WINDOW(window), context_.default_icons, std::nullopt);
  gtk_widget_realize(window);
  if (context_.on_window_created) context_.on_window_created(built.label, GTK_WINDOW(window));
  // The startup id is taken only for a window that is shown now; a hidden one leaves it for a
  // later window.
  if (spec.visible) show_entry(built, take_startup_id());
  return handle(built.label);
}

Result<std::shared_ptr<Window>> WindowTable::build_default_popup(
    std::shared_ptr<const WebViewEnvironment> environment) {
  return build_on_ui(default_popup_spec(entries_.next_popup_label(), std::move(environment)));
}

std::shared_ptr<Window> WindowTable::find(std::string_view label) {
  // The answer can be out of date as soon as it is given, so the handle carries the label and not
  // a pointer to the entry.
  if (!entries_.has_label(label)) return nullptr;
  return std::make_shared<WindowHandle>(*this, std::string(label));
}

std::shared_ptr<Window> WindowTable::handle(const std::string& label) {
  return std::make_shared<WindowHandle>(*this, label);
}

WindowEntry* WindowTable::entry(std::string_view label) const {
  // The pointer is borrowed and ends with the entry, at forget; look it up again rather than keep
  // it.
  return entries_.find(label);
}

GtkWindow* WindowTable::gtk_window(std::string_view label) const {
  WindowEntry* found = entry(label);
  return found != nullptr ? found->window.get() : nullptr;
}

WebKitWebView* WindowTable::web_view(std::string_view label) const {
  WindowEntry* found = entry(label);
  return found != nullptr ? found->view : nullptr;
}

void WindowTable::forget(const std::string& label) {
  // Taking the entry out first means lookups made during the teardown no longer find it, and a
  // second forget for the label does nothing. The entry is freed on return, after its signals are
  // gone.
  std::unique_ptr<WindowEntry> gone = entries_.take(label);
  if (!gone) return;
  disconnect_signals(*gone);
  detach_entry(*gone);
}

void WindowTable::close_all() {
  // The first label is read afresh each round because forget changes the container. The extra
  // reference keeps the window valid once the entry is freed, and forgetting before destroying
  // means on_destroy never runs for these windows.
  while (!entries_.empty()) {
    std::string label = entries_.first_label();
    GObjectPtr<GtkWindow> window = entries_.find(label)->window;
    forget(label);
    gtk_widget_destroy(GTK_WIDGET(window.get()));
  }
}

std::optional<TrackedPlacement> WindowTable::placement(std::string_view label) const {
  WindowEntry* found = entry(label);
  if (found == nullptr) return std::nullopt;
  return found->tracker.placement();
}

Status WindowTable::restore_placement(std::string_view label, const TrackedPlacement& placement,
                                      const PlacementProperties& which) {
  WindowEntry* found = entry(label);
  if (found == nullptr) return fail("window " + std::string(label) + " is gone");
  GtkWindow* window = found->window.get();
  int scale = scale_of(*found);
  if (which.decorations) {
    gtk_window_set_decorated(window, placement.decorated);
    found->tracker.placement().decorated = placement.decorated;
  }
  if (which.position) {
    PhysicalPosition at =
        placement.maximized ? placement.position_before_maximize : placement.position;
    gtk_window_move(window, at.x / scale, at.y / scale);
    found->tracker.moved_to(at);
  }
  // A zero width or height counts as no remembered size. Otherwise 1600 x 1200 at scale 2 asks GTK
  // for 800 x 600, while the tracker keeps the physical numbers.
  if (which.size && placement.inner_size.width > 0 && placement.inner_size.height > 0) {
    gint width = static_cast<gint>(placement.inner_size.width) / scale;
    gint height = static_cast<gint>(placement.inner_size.height) / scale;
    gtk_window_resize(window, width, height);
    gtk_window_set_default_size(window, width, height);
    found->tracker.resized_to(placement.inner_size);
  }
  // Maximized and full screen come after position and size, so those remain the geometry to return
  // to. Both are only switched on: a false value doesn't undo a state the window already has. The
  // tracked flags are set at once because on_window_state leaves them alone while the window is
  // unmapped.
  if (which.maximized && placement.maximized) {
    gtk_window_maximize(window);
    found->tracker.placement().maximized = true;
  }
  if (which.fullscreen && placement.fullscreen) {
    gtk_window_fullscreen(window);
    found->tracker.placement().fullscreen = true;
  }
  notify_placement(*found);
  return {};
}

void WindowTable::set_startup_id(std::string startup_id) {
  // A newer id replaces one that was not used yet.
  startup_id_ = std::move(startup_id);
}

std::string WindowTable::take_startup_id() {
  // The id is emptied as it is handed out, so one launch's id serves one window at most.
  return std::exchange(startup_id_, {});
}

}  // namespace pravela::shell::gtk
