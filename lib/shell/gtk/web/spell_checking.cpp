#include "web/spell_checking.hpp"

#include <string>
#include <vector>

#include "pravela/shell/spelling.hpp"

namespace pravela::shell::gtk {
namespace {

// On the context: whether the checker was scheduled; the pending source goes with the context.
constexpr const char* kScheduledKey = "pravela-spell-checking-scheduled";

void enable_spell_checking(WebKitWebContext* context) {
  std::vector<std::string> names(kSpellingLanguages.begin(), kSpellingLanguages.end());
  std::vector<const gchar*> languages;
  for (const std::string& name : names) languages.push_back(name.c_str());
  languages.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context, languages.data());
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

gboolean on_start_time(gpointer context) noexcept {
  enable_spell_checking(static_cast<WebKitWebContext*>(context));
  // The source is over: nothing left to remove, but the key stays set, so the checker is not
  // scheduled again.
  g_object_steal_data(G_OBJECT(context), kScheduledKey);
  g_object_set_data(G_OBJECT(context), kScheduledKey, GUINT_TO_POINTER(1));
  return G_SOURCE_REMOVE;
}

void remove_pending_source(gpointer source_id) {
  g_source_remove(GPOINTER_TO_UINT(source_id));
}

}  // namespace

void spell_checking_note_load_finished(WebKitWebContext* context) {
  if (context == nullptr || g_object_get_data(G_OBJECT(context), kScheduledKey) != nullptr) return;
  auto seconds = static_cast<guint>(kSpellingStartDelay.count());
  guint source =
      g_timeout_add_seconds_full(G_PRIORITY_LOW, seconds, &on_start_time, context, nullptr);
  // Kept on the context, so a context that goes first takes the pending start with it.
  g_object_set_data_full(G_OBJECT(context), kScheduledKey, GUINT_TO_POINTER(source),
                         &remove_pending_source);
}

}  // namespace pravela::shell::gtk
