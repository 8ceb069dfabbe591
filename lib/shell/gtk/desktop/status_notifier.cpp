/*
 * Puts a tray icon on the session bus and turns the tray host's calls into the program's events.
 * build() filters the images, then exports the object, the menu and the bus name in that order;
 * the watcher is told of the item once the name is acquired and a watcher is present. From then on
 * the host drives it: property reads are answered from the stored TraySpec, and method calls
 * become click events for its handler. The GDBus callbacks carry a raw pointer to the item, so it
 * must keep one address and withdraw its registrations before it dies.
 */
#include "desktop/status_notifier.hpp"

#include <unistd.h>
#include <atomic>

#include "common/dbus_interface.hpp"
#include "common/images.hpp"
#include "pravela/shell/error.hpp"

namespace pravela::shell::gtk {
namespace {

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
// Serves both as the bus name to watch and as the interface name in the registration call, hence
// its two uses there.
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";

// GDBus checks incoming calls against this description before the handlers run, so on_method_call
// can unpack arguments without testing their types. A property added here needs a branch in
// property(): without one it gets the final empty string, which is the wrong type for anything but
// 's'.
constexpr const char* kIntrospection =
    "<node><interface name='org.kde.StatusNotifierItem'>"
    "<property name='Category' type='s' access='read'/>"
    "<property name='Id' type='s' access='read'/>"
    "<property name='Title' type='s' access='read'/>"
    "<property name='Status' type='s' access='read'/>"
    "<property name='WindowId' type='i' access='read'/>"
    "<property name='IconThemePath' type='s' access='read'/>"
    "<property name='IconName' type='s' access='read'/>"
    "<property name='IconPixmap' type='a(iiay)' access='read'/>"
    "<property name='OverlayIconName' type='s' access='read'/>"
    "<property name='OverlayIconPixmap' type='a(iiay)' access='read'/>"
    "<property name='AttentionIconName' type='s' access='read'/>"
    "<property name='AttentionIconPixmap' type='a(iiay)' access='read'/>"
    "<property name='AttentionMovieName' type='s' access='read'/>"
    "<property name='ToolTip' type='(sa(iiay)ss)' access='read'/>"
    "<property name='ItemIsMenu' type='b' access='read'/>"
    "<property name='Menu' type='o' access='read'/>"
    "<method name='ContextMenu'><arg name='x' type='i' direction='in'/>"
    "<arg name='y' type='i' direction='in'/></method>"
    "<method name='Activate'><arg name='x' type='i' direction='in'/>"
    "<arg name='y' type='i' direction='in'/></method>"
    "<method name='SecondaryActivate'><arg name='x' type='i' direction='in'/>"
    "<arg name='y' type='i' direction='in'/></method>"
    "<method name='Scroll'><arg name='delta' type='i' direction='in'/>"
    "<arg name='orientation' type='s' direction='in'/></method>"
    "<signal name='NewTitle'/><signal name='NewIcon'/><signal name='NewAttentionIcon'/>"
    "<signal name='NewOverlayIcon'/><signal name='NewToolTip'/>"
    "<signal name='NewStatus'><arg name='status' type='s'/></signal>"
    "</interface></node>";

GDBusInterfaceInfo* interface_info() {
  // Parsed once and kept for the life of the process.
  static GDBusInterfaceInfo* info = first_interface_of(kIntrospection);
  return info;
}

// Every size: the host picks the one that fits its panel at its scale.
GVariant* pixmaps(const std::vector<RgbaImage>& images) {
  // The result is a floating reference. The caller hands it on, either to GDBus or into a tuple
  // through an '@' format, and must not unref it as well. No images gives an empty array, which is
  // still a valid value of the type.
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  for (const RgbaImage& image : images) {
    std::vector<std::uint8_t> argb = argb32_big_endian(image);
    // The bytes are copied into the variant, so argb may go at the end of each pass. The floating
    // array is then taken over by the '@ay' in the tuple.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    g_variant_builder_add(&builder, "(ii@ay)", static_cast<gint32>(image.width),
                          static_cast<gint32>(image.height), bytes);
  }
  return g_variant_builder_end(&builder);
}

// Process id plus a running number: in process 4321 the first item ends in -4321-1 and the second
// in -4321-2, so several icons of one program do not compete for a name.
std::string next_bus_name() {
  static std::atomic<int> counter{0};
  return "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

}  // namespace

Result<std::unique_ptr<StatusNotifierItem>> StatusNotifierItem::build(GDBusConnection* connection,
                                                                      TraySpec spec, App& app) {
  if (connection == nullptr) return fail("the tray icon needs a session bus, and there is none");
  // An image the system cannot use is left out, as a failed conversion would be; none left gives
  // an icon without a picture.
  std::erase_if(spec.images, [](const RgbaImage& image) { return !check_image(image); });
  // The item is on the heap before anything is exported because export_item() registers its
  // address as callback data. If the export fails, the unique_ptr destroys it, and the destructor
  // skips the steps whose ids are still zero.
  std::unique_ptr<StatusNotifierItem> item(
      new StatusNotifierItem(connection, std::move(spec), app));
  if (Status exported = item->export_item(); !exported) return failure_of(exported);
  return item;
}

// Only stores its arguments and picks a name; nothing reaches the bus until export_item(). The App
// is held by reference and has to outlive the item.
StatusNotifierItem::StatusNotifierItem(GDBusConnection* connection, TraySpec spec, App& app)
    : connection_(ref_object(connection)),
      spec_(std::move(spec)),
      app_(app),
      bus_name_(next_bus_name()) {}

// The order matters: the object and the menu are in place before the name is requested, so a host
// that hears of the name can already read both. menu() dereferences menu_, which exists only after
// the registration here has succeeded.
Status StatusNotifierItem::export_item() {
  // The null slot is the property setter, not needed since the description declares each property
  // read-only.
  static const GDBusInterfaceVTable vtable = {on_method_call, on_get_property, nullptr, {}};
  GErrorPtr error;
  registration_ = g_dbus_connection_register_object(connection_.get(), kItemPath, interface_info(),
                                                    &vtable, this, nullptr, error.out());
  if (registration_ == 0) return fail(error.message());

  menu_ = std::make_unique<TrayMenu>(kMenuPath, spec_.menu, [this](const std::string& id) {
    if (spec_.on_menu_event) spec_.on_menu_event(app_, id);
  });

  // The name and the watcher are reported by separate callbacks, in either order. Each one sets
  // its own flag and then tries to register, so whichever comes second sends the call.
  name_owner_ = g_bus_own_name_on_connection(
      connection_.get(), bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, gpointer data) noexcept {
        auto* self = static_cast<StatusNotifierItem*>(data);
        self->name_acquired_ = true;
        self->register_with_watcher();
      },
      nullptr, this, nullptr);
  // The first callback runs again whenever a watcher takes the name, which registers the item anew
  // after a tray host restarts. The second clears the flag, so nothing is sent while no watcher is
  // there.
  watcher_watch_ = g_bus_watch_name_on_connection(
      connection_.get(), kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, gpointer data) noexcept {
        auto* self = static_cast<StatusNotifierItem*>(data);
        self->watcher_present_ = true;
        self->register_with_watcher();
      },
      [](GDBusConnection*, const gchar*, gpointer data) noexcept {
        static_cast<StatusNotifierItem*>(data)->watcher_present_ = false;
      },
      this, nullptr);
  return {};
}

// Undoes export_item() starting with the watch and the name, whose callbacks could otherwise start
// a registration for an item being taken down. An id of zero marks a step that never took place.
StatusNotifierItem::~StatusNotifierItem() {
  if (watcher_watch_ != 0) g_bus_unwatch_name(watcher_watch_);
  if (name_owner_ != 0) g_bus_unown_name(name_owner_);
  if (registration_ != 0) g_dbus_connection_unregister_object(connection_.get(), registration_);
  menu_.reset();
  // The watcher learns of the removal from the name leaving the bus: send that now, not at
  // whatever moment the connection is next flushed.
  g_dbus_connection_flush_sync(connection_.get(), nullptr, nullptr);
}

// Needs both flags: without the name the watcher would be given an address nobody owns, and
// without a watcher there is no one to call. If the name comes first, the flags are true and false
// and this returns; when the watcher appears they are both true and the call goes out.
void StatusNotifierItem::register_with_watcher() {
  if (!name_acquired_ || !watcher_present_) return;
  // Fire and forget: a watcher that refuses leaves the item where a later watcher finds it.
  g_dbus_connection_call(connection_.get(), kWatcherName, kWatcherPath, kWatcherName,
                         "RegisterStatusNotifierItem", g_variant_new("(s)", bus_name_.c_str()),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

// The host reports a completed click in one call, so the handler gets a single Released event with
// no Pressed before it. The coordinates are passed on as received, without scaling.
void StatusNotifierItem::deliver_click(MouseButton button, GVariant* parameters) {
  gint32 x = 0;
  gint32 y = 0;
  g_variant_get(parameters, "(ii)", &x, &y);
  TrayIconEvent event;
  event.kind = TrayEventKind::Click;
  event.button = button;
  event.state = ButtonState::Released;
  event.position = PhysicalPosition{x, y};
  if (spec_.on_icon_event) spec_.on_icon_event(app_, event);
}

void StatusNotifierItem::on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                        const gchar* method, GVariant* parameters,
                                        GDBusMethodInvocation* invocation, gpointer data) noexcept {
  auto* self = static_cast<StatusNotifierItem*>(data);
  // Returning the value gives up the invocation, which may free the method name and the parameters
  // with it. The copy and the extra reference keep both usable for the handler afterwards.
  std::string name = method;
  GVariantPtr arguments(g_variant_ref(parameters));
  // Answer before the handler runs: it may take its time, or end the program.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  guarded([&] {
    // A left click is Activate; the middle button is SecondaryActivate; the host opens the
    // menu on a right click itself and may tell the item with ContextMenu.
    if (name == "Activate") self->deliver_click(MouseButton::Left, arguments.get());
    if (name == "SecondaryActivate") self->deliver_click(MouseButton::Middle, arguments.get());
    if (name == "ContextMenu") self->deliver_click(MouseButton::Right, arguments.get());
  });
}

// Answers from spec_ at each read and returns a floating variant for GDBus to take. The type of
// each branch has to match the one declared in kIntrospection.
GVariant* StatusNotifierItem::property(const gchar* name) const {
  const std::string_view which = name;
  if (which == "Category") return g_variant_new_string("ApplicationStatus");
  if (which == "Id") return g_variant_new_string(spec_.id.c_str());
  if (which == "Title") return g_variant_new_string(spec_.tooltip.c_str());
  if (which == "Status") return g_variant_new_string("Active");
  if (which == "WindowId") return g_variant_new_int32(0);
  if (which == "IconPixmap") return pixmaps(spec_.images);
  if (which == "OverlayIconPixmap" || which == "AttentionIconPixmap") return pixmaps({});
  if (which == "ToolTip") {
    // The tuple is icon name, icon pixmaps, title and text; the program's tooltip goes in as the
    // title.
    return g_variant_new("(s@a(iiay)ss)", "", pixmaps({}), spec_.tooltip.c_str(), "");
  }
  // Not a menu-only item: a left click is the program's (Activate), unless it asked otherwise.
  if (which == "ItemIsMenu") return g_variant_new_boolean(spec_.menu_on_left_click);
  if (which == "Menu") return g_variant_new_object_path(kMenuPath);
  return g_variant_new_string("");  // the icon, overlay, attention and movie names
}

GVariant* StatusNotifierItem::on_get_property(GDBusConnection*, const gchar*, const gchar*,
                                              const gchar*, const gchar* name, GError** error,
                                              gpointer data) noexcept {
  // An exception must not pass through GDBus's C frames, so a throw becomes null. GDBus requires
  // the error to be set whenever null is returned, which the next step does.
  GVariant* value =
      guarded([&] { return static_cast<const StatusNotifierItem*>(data)->property(name); },
              static_cast<GVariant*>(nullptr));
  if (value == nullptr)
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_FAILED, "cannot read %s", name);
  return value;
}

}  // namespace pravela::shell::gtk
