/*
 * Turns one permission request of the runtime into a step for the caller. The runtime's kind is
 * mapped to a shared kind, the shared rules decide whether the asking document may ask and for
 * which site, and a kept answer, if found, goes into the final step.
 */
#include "web/permission_glue.hpp"

namespace pravela::shell::windows {

std::optional<SitePermission> site_permission_of(COREWEBVIEW2_PERMISSION_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_PERMISSION_KIND_MICROPHONE:
      return SitePermission::Microphone;
    case COREWEBVIEW2_PERMISSION_KIND_CAMERA:
      return SitePermission::Camera;
    case COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION:
      return SitePermission::Geolocation;
    case COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS:
      return SitePermission::Notifications;
    case COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ:
      return SitePermission::ClipboardRead;
    default:
      return std::nullopt;
  }
}

PermissionRequestStep permission_request_step(
    const PermissionTable& table, std::string_view window_label,
    const std::optional<url::Url>& asking, const std::optional<url::Url>& committed,
    bool principal_window, COREWEBVIEW2_PERMISSION_KIND kind, const KeptAnswer& kept) {
  std::optional<SitePermission> known = site_permission_of(kind);
  // A default step is Deny without a kind, so an unknown kind is refused before the table or the
  // kept answers are consulted.
  if (!known) return {};
  PermissionAsker asker =
      permission_asker(table, window_label, principal_window, asking, committed);
  std::optional<PermissionAnswer> remembered;
  // A page that may not ask causes no lookup; an empty `kept` counts as no answer.
  if (asker.may_ask && kept) remembered = kept(asker.site, *known);
  return PermissionRequestStep{.step = permission_step(asker.may_ask, *known, remembered),
                               .kind = known,
                               .site = asker.may_ask ? asker.site : std::string()};
}

}  // namespace pravela::shell::windows
