// What a page may use of the computer (location, camera, clipboard, notifications ...): the
// user answers once per site and kind, in a question that names both; only the program's own
// pages (those the permission table trusts in a principal window) may ask, every other page is
// refused without a question. The answers live in a small JSON file; a file that does not read
// is refused as a whole and kept aside, never half-used.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pravela/shell/error.hpp"
#include "pravela/shell/plumbing/permissions.hpp"

namespace pravela::shell {

enum class SitePermission {
  Geolocation,
  Notifications,
  Camera,
  Microphone,
  CameraAndMicrophone,
  ClipboardRead,
  ScreenCapture,
  ProtectedMedia,  // encrypted media keys
  DeviceList,      // the names of cameras and microphones
};

enum class PermissionAnswer { Allow, Deny };

// The file's name for a kind, and back (nullopt for a name this version does not know).
std::string_view permission_name(SitePermission kind);
std::optional<SitePermission> permission_from_name(std::string_view name);

// What the question says the site wants, completing "quer ...".
std::string_view permission_wish(SitePermission kind);
// The kind's name in the site settings window ("Localização").
std::string_view permission_label(SitePermission kind);
std::string_view answer_label(PermissionAnswer answer);

// A site as people read it: the host of an https origin on its usual port ("pravela.com.br"),
// else the whole origin, so that a plain-http or other-port site never passes for it.
std::string site_label(std::string_view site);

// One kept answer, as the site settings window lists it.
struct SiteSetting {
  std::string site;  // the origin the answer was given to
  SitePermission kind;
  PermissionAnswer answer;
  bool operator==(const SiteSetting&) const = default;
};

struct PermissionQuestion {
  std::string title;
  std::string text;  // names the site, by its host as browsers do, and what it wants
  std::string kept;  // that the answer is kept, and where it is changed
  std::string allow_label;
  std::string deny_label;
};
PermissionQuestion permission_question(SitePermission kind, std::string_view site);

// Answers by site (an origin's serialization) and kind.
class RememberedPermissions {
 public:
  std::optional<PermissionAnswer> find(std::string_view site, SitePermission kind) const;
  void remember(const std::string& site, SitePermission kind, PermissionAnswer answer);
  // The site is asked again at its next request; false when nothing was kept.
  bool forget(std::string_view site, SitePermission kind);
  bool empty() const { return answers_.empty(); }
  // Every answer of a kind this version knows, by site, then in the kinds' order.
  std::vector<SiteSetting> settings() const;

  // The file's text. Kinds this version does not know are kept as they were, so that an older
  // version never drops a newer one's answers.
  static Result<RememberedPermissions> parse(std::string_view text);
  std::string serialize() const;

 private:
  std::map<std::string, std::map<std::string, PermissionAnswer, std::less<>>, std::less<>> answers_;
};

enum class PermissionStep { Allow, Deny, Ask };
// What navigator.permissions.query answers.
enum class PermissionState { Granted, Denied, Prompt };

// Whether a page may be asked at all: the top-level page of a principal window that the
// permission table trusts with at least one command in that window.
bool may_ask_for_permissions(const PermissionTable& table, std::string_view window_label,
                             const url::Url& page, bool principal_window);

// The site a request is asked about, remembered for and named in the question, and whether it may
// be asked at all.
struct PermissionAsker {
  std::string site;  // the asking document's origin; empty when nobody can be named
  bool may_ask = false;
};

// Judges the document that asks (asking_document.hpp), not the window's page: it may ask only
// when both it and the window's top document are pages the table trusts in this principal window.
// A foreign frame inside the panel is a foreign page, and so is a panel frame inside a foreign
// page (the user sees the foreign site). Browsers let a cross-origin frame use a feature when
// the page around it delegates it with the frame's `allow` attribute; here no frame of another
// origin gets a feature, delegated or not, since the question could only name the panel.
PermissionAsker permission_asker(const PermissionTable& table, std::string_view window_label,
                                 bool principal_window, const std::optional<url::Url>& asking,
                                 const std::optional<url::Url>& top);

// The step for a request: refused without a question where the page may not ask, the
// remembered answer where there is one, else the question. Notifications on pages that may ask
// are allowed: the bridge shows them itself and answers "granted", and the engine must agree.
PermissionStep permission_step(bool may_ask, SitePermission kind,
                               std::optional<PermissionAnswer> remembered);

// The permission query's answer, in agreement with the step a request would take.
PermissionState permission_state(bool may_ask, SitePermission kind,
                                 std::optional<PermissionAnswer> remembered);

}  // namespace pravela::shell
