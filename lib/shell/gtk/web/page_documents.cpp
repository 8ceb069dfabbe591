/*
 * Remembers whether a page has held a document of another origin, both in the window's navigation
 * state and as a mark on its current history item. A report sets both, a commit reloads the state
 * from the item, and asking_document_of passes the state to the shared rule.
 */
#include "web/page_documents.hpp"

#include "pravela/shell/rules/page/asking_document.hpp"
#include "web/window_entry.hpp"

namespace pravela::shell::gtk {
namespace {

constexpr char kOthersKey[] = "pravela-other-origin-documents";

WebKitBackForwardListItem* current_item(const WindowEntry& entry) {
  return webkit_back_forward_list_get_current_item(
      webkit_web_view_get_back_forward_list(entry.view));
}

void keep_with_item(const WindowEntry& entry) {
  WebKitBackForwardListItem* item = current_item(entry);
  if (item == nullptr || entry.navigation.others == OtherDocuments::None) return;
  g_object_set_data(G_OBJECT(item), kOthersKey, GINT_TO_POINTER(1));
}

}  // namespace

void note_other_origin_document(WindowEntry& entry) {
  entry.navigation.others = OtherDocuments::Present;
  keep_with_item(entry);
}

void note_page_committed(WindowEntry& entry) {
  WebKitBackForwardListItem* item = current_item(entry);
  bool seen = item != nullptr && g_object_get_data(G_OBJECT(item), kOthersKey) != nullptr;
  entry.navigation.others = seen ? OtherDocuments::Present : OtherDocuments::None;
}

void note_same_document_change(WindowEntry& entry) {
  // A new history item starts unmarked, so the state is copied to it; otherwise a later commit on
  // that item would read None.
  keep_with_item(entry);
}

std::optional<url::Url> asking_document_of(const WindowEntry& entry) {
  return asking_document(std::nullopt, entry.navigation.committed, entry.navigation.others);
}

}  // namespace pravela::shell::gtk
