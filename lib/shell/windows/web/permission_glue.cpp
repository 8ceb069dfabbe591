#include "web/permission_glue.hpp"

#include "common/com_ptr.hpp"
#include "common/wide.hpp"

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

COREWEBVIEW2_PERMISSION_STATE permission_answer(const PermissionTable& table,
                                                std::string_view window_label,
                                                const std::optional<url::Url>& asking,
                                                const std::optional<url::Url>& committed,
                                                bool principal_window,
                                                COREWEBVIEW2_PERMISSION_KIND kind) {
  std::optional<SitePermission> known = site_permission_of(kind);
  if (!known) return COREWEBVIEW2_PERMISSION_STATE_DENY;
  PermissionAsker asker =
      permission_asker(table, window_label, principal_window, asking, committed);
  // The runtime keeps the answers its own question gets: nothing is remembered here.
  switch (permission_step(asker.may_ask, *known, std::nullopt)) {
    case PermissionStep::Allow:
      return COREWEBVIEW2_PERMISSION_STATE_ALLOW;
    case PermissionStep::Deny:
      return COREWEBVIEW2_PERMISSION_STATE_DENY;
    case PermissionStep::Ask:
      return COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
  }
  return COREWEBVIEW2_PERMISSION_STATE_DENY;
}

void answer_permission_request(const PermissionTable& table, std::string_view window_label,
                               const std::optional<url::Url>& committed, bool principal_window,
                               ICoreWebView2PermissionRequestedEventArgs* args) {
  COREWEBVIEW2_PERMISSION_KIND kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
  if (FAILED(args->get_PermissionKind(&kind)))
    kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
  // The requesting frame's address, never the window's page: a frame that cannot be named is
  // refused.
  std::optional<url::Url> asking;
  CoString address;
  if (SUCCEEDED(args->get_Uri(address.out()))) asking = url::parse(to_utf8(address.get()));
  args->put_State(
      permission_answer(table, window_label, asking, committed, principal_window, kind));
}

}  // namespace pravela::shell::windows
