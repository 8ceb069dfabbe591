/*
 * Holds the rules for what a site may be granted: who may ask, what the question says, and which
 * answers are remembered. A request first gets its asker from permission_asker, which checks the
 * page against the permission table; the remembered answer is then looked up, and permission_step
 * combines both into allow, deny or ask. Answers live in a map from site to permission name to
 * answer, which parse and serialize carry to and from JSON. One table ties each kind to its stored
 * name and its shown texts.
 */
#include "pravela/shell/rules/page/site_permissions.hpp"

#include <array>
#include <nlohmann/json.hpp>
#include <utility>

#include "pravela/shell/texts.hpp"
#include "pravela/url/url.hpp"

namespace pravela::shell {
namespace {

// The name is the key in the answer map and in the saved JSON, so changing one cuts off the
// answers saved under it. The other two are ids of shown texts and can be reworded freely.
struct KindText {
  SitePermission kind;
  std::string_view name;
  Text wish;
  Text label;
};

// The order of rows is the order in which settings() lists the answers of a site. The size is
// written out, so it has to grow with a new row; a size larger than the list would leave rows with
// an empty name.
constexpr std::array<KindText, 9> kKinds{{
    {SitePermission::Geolocation, "geolocation", Text::WishGeolocation, Text::KindGeolocation},
    {SitePermission::Notifications, "notifications", Text::WishNotifications,
     Text::KindNotifications},
    {SitePermission::Camera, "camera", Text::WishCamera, Text::KindCamera},
    {SitePermission::Microphone, "microphone", Text::WishMicrophone, Text::KindMicrophone},
    {SitePermission::CameraAndMicrophone, "camera-and-microphone", Text::WishCameraAndMicrophone,
     Text::KindCameraAndMicrophone},
    {SitePermission::ClipboardRead, "clipboard-read", Text::WishClipboardRead,
     Text::KindClipboardRead},
    {SitePermission::ScreenCapture, "screen-capture", Text::WishScreenCapture,
     Text::KindScreenCapture},
    {SitePermission::ProtectedMedia, "protected-media", Text::WishProtectedMedia,
     Text::KindProtectedMedia},
    {SitePermission::DeviceList, "device-list", Text::WishDeviceList, Text::KindDeviceList},
}};

const KindText& text_of(SitePermission kind) {
  for (const KindText& text : kKinds) {
    if (text.kind == kind) return text;
  }
  return kKinds[0];  // unreachable: every kind is listed
}

constexpr std::string_view kAllow = "allow";
constexpr std::string_view kDeny = "deny";
constexpr int kFileVersion = 1;

}  // namespace

std::string_view permission_name(SitePermission kind) {
  return text_of(kind).name;
}

// The match is exact and case-sensitive; an unknown name gives an empty result.
std::optional<SitePermission> permission_from_name(std::string_view name) {
  for (const KindText& text : kKinds) {
    if (text.name == name) return text.kind;
  }
  return std::nullopt;
}

std::string_view permission_wish(SitePermission kind) {
  return text(text_of(kind).wish);
}

std::string_view permission_label(SitePermission kind) {
  return text(text_of(kind).label);
}

std::string site_label(std::string_view site) {
  std::optional<url::Url> parsed = url::parse(site);
  // Only an https site without a port is cut down to its host name. With another scheme or a port
  // the whole text stays, so the user can see what sets the site apart; text that does not parse
  // is shown as it came.
  if (!parsed || parsed->scheme() != "https" || !parsed->port().empty()) return std::string(site);
  return parsed->hostname();
}

std::string_view answer_label(PermissionAnswer answer) {
  return text(answer == PermissionAnswer::Allow ? Text::PermissionAllow : Text::PermissionDeny);
}

PermissionQuestion permission_question(SitePermission kind, std::string_view site) {
  return PermissionQuestion{
      .title = std::string(text(Text::PermissionTitle)),
      .text = filled(Text::PermissionQuestion, {site_label(site), permission_wish(kind)}),
      .kept = std::string(text(Text::PermissionKept)),
      .allow_label = std::string(answer_label(PermissionAnswer::Allow)),
      .deny_label = std::string(answer_label(PermissionAnswer::Deny))};
}

// An empty result means that nothing was remembered, which is not the same as Deny:
// permission_step asks in the first case and refuses in the second.
std::optional<PermissionAnswer> RememberedPermissions::find(std::string_view site,
                                                            SitePermission kind) const {
  auto by_site = answers_.find(site);
  if (by_site == answers_.end()) return std::nullopt;
  auto answer = by_site->second.find(permission_name(kind));
  if (answer == by_site->second.end()) return std::nullopt;
  return answer->second;
}

void RememberedPermissions::remember(const std::string& site, SitePermission kind,
                                     PermissionAnswer answer) {
  // Creates the site on its first answer; a later answer for the same kind replaces the earlier
  // one.
  answers_[site][std::string(permission_name(kind))] = answer;
}

bool RememberedPermissions::forget(std::string_view site, SitePermission kind) {
  auto by_site = answers_.find(site);
  if (by_site == answers_.end()) return false;
  auto answer = by_site->second.find(permission_name(kind));
  if (answer == by_site->second.end()) return false;
  by_site->second.erase(answer);
  // Drops the site with its last answer, so that no site without answers stays in the map or gets
  // written out.
  if (by_site->second.empty()) answers_.erase(by_site);
  return true;
}

std::vector<SiteSetting> RememberedPermissions::settings() const {
  std::vector<SiteSetting> listed;
  for (const auto& [site, kinds] : answers_) {
    // Walks the known kinds and not the stored keys, so an answer kept under an unknown name is
    // left out here, although serialize() still writes it.
    for (const KindText& text : kKinds) {
      auto answer = kinds.find(text.name);
      if (answer != kinds.end()) listed.push_back({site, text.kind, answer->second});
    }
  }
  return listed;
}

Result<RememberedPermissions> RememberedPermissions::parse(std::string_view text) {
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // line turns into a failure.
  nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return fail("the text is not a JSON object");
  auto version = root.find("version");
  if (version == root.end() || !version->is_number_integer() || *version != kFileVersion) {
    return fail("the version is not 1");
  }
  auto sites = root.find("sites");
  if (sites == root.end() || !sites->is_object()) return fail("\"sites\" is not an object");
  RememberedPermissions read;
  for (const auto& [site, kinds] : sites->items()) {
    if (site.empty() || !kinds.is_object()) return fail("the site " + site + " is not an object");
    for (const auto& [kind, answer] : kinds.items()) {
      // A single bad answer fails the whole text, so the caller gets either every answer or none.
      if (!answer.is_string() || (answer != kAllow && answer != kDeny)) {
        return fail("the answer for " + kind + " on " + site + " is not \"allow\" or \"deny\"");
      }
      // The kind is not compared with the known names, so an answer for an unknown kind survives
      // being read and written again. A site whose object is empty never gets here and leaves no
      // entry.
      read.answers_[site][kind] =
          answer == kAllow ? PermissionAnswer::Allow : PermissionAnswer::Deny;
    }
  }
  return read;
}

std::string RememberedPermissions::serialize() const {
  nlohmann::json sites = nlohmann::json::object();
  for (const auto& [site, kinds] : answers_) {
    nlohmann::json answers = nlohmann::json::object();
    for (const auto& [kind, answer] : kinds) {
      answers[kind] = answer == PermissionAnswer::Allow ? kAllow : kDeny;
    }
    sites[site] = std::move(answers);
  }
  nlohmann::json root = {{"version", kFileVersion}, {"sites", std::move(sites)}};
  return root.dump(2) + "\n";
}

bool may_ask_for_permissions(const PermissionTable& table, std::string_view window_label,
                             const url::Url& page, bool principal_window) {
  if (!principal_window) return false;
  const Caller caller{
      .window_label = window_label, .webview_label = window_label, .page = page, .top_level = true};
  // One admitted command is enough, whichever it is; a table without commands lets no page ask.
  for (const auto& [command, grants] : table.allowed) {
    if (admit(table, command, caller)) return true;
  }
  return false;
}

PermissionAsker permission_asker(const PermissionTable& table, std::string_view window_label,
                                 bool principal_window, const std::optional<url::Url>& asking,
                                 const std::optional<url::Url>& top) {
  if (!asking) return {};
  const url::Origin origin = asking->origin();
  // An opaque origin has no serialized form that tells it from other opaque ones, so no answer
  // could be kept for it. It gets the same default asker as a missing address.
  if (origin.is_opaque()) return {};
  // The site is that of the asking document, but the top page has to qualify too. An admitted
  // document inside a page that is not admitted may not ask, nor may one whose top page is
  // unknown.
  return PermissionAsker{
      .site = origin.serialize(),
      .may_ask = top && may_ask_for_permissions(table, window_label, *asking, principal_window) &&
                 may_ask_for_permissions(table, window_label, *top, principal_window)};
}

// The order of the checks matters. A page that may not ask is refused even if Allow is remembered
// for it, and notifications are allowed without a question before the remembered answer is looked
// at.
PermissionStep permission_step(bool may_ask, SitePermission kind,
                               std::optional<PermissionAnswer> remembered) {
  if (!may_ask) return PermissionStep::Deny;
  if (kind == SitePermission::Notifications) return PermissionStep::Allow;
  if (!remembered) return PermissionStep::Ask;
  return *remembered == PermissionAnswer::Allow ? PermissionStep::Allow : PermissionStep::Deny;
}

PermissionState permission_state(bool may_ask, SitePermission kind,
                                 std::optional<PermissionAnswer> remembered) {
  // Derived from the same step as a real request, so the state told to a page agrees with what
  // asking would lead to.
  switch (permission_step(may_ask, kind, remembered)) {
    case PermissionStep::Allow:
      return PermissionState::Granted;
    case PermissionStep::Deny:
      return PermissionState::Denied;
    case PermissionStep::Ask:
      break;
  }
  return PermissionState::Prompt;
}

}  // namespace pravela::shell
