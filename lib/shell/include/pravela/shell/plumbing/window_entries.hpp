// The bookkeeping every back-end keeps of its windows, whatever an entry holds: entries by
// label on the UI thread, the labels mirrored for lookups from any thread, the shell's own
// popup labels, a handle's way to its entry, and the listener's window events with the close
// request it may cancel.
//
// An entry type used with these templates has `label` (std::string), `close` (CloseRequest),
// `table` (a pointer to the back-end's table) and `context` (a pointer to its context,
// with `app` and `window_listener`). The table has entry(label), ui() and handle(label).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pravela/shell/error.hpp"
#include "pravela/shell/plumbing/tasks.hpp"
#include "pravela/shell/window.hpp"

namespace pravela::shell {

template <class Entry>
class WindowEntries {
 public:
  // UI thread.
  Entry* find(std::string_view label) const {
    auto found = entries_.find(label);
    return found == entries_.end() ? nullptr : found->second.get();
  }
  bool contains(std::string_view label) const { return entries_.contains(label); }
  bool empty() const { return entries_.empty(); }
  const std::string& first_label() const { return entries_.begin()->first; }
  std::vector<std::string> labels() const {
    std::vector<std::string> present;
    for (const auto& [label, entry] : entries_) present.push_back(label);
    return present;
  }

  // Any thread: whether a window has the label at this moment.
  bool has_label(std::string_view label) const {
    std::lock_guard lock(labels_mutex_);
    return labels_.contains(label);
  }

  // UI thread: keeps an entry under its label (which no other entry has).
  Entry& keep(std::unique_ptr<Entry> entry) {
    Entry& kept = *entry;
    {
      std::lock_guard lock(labels_mutex_);
      labels_.insert(kept.label);
    }
    entries_.emplace(kept.label, std::move(entry));
    return kept;
  }
  // UI thread: the entry of a window being destroyed, no longer found; null when none.
  std::unique_ptr<Entry> take(std::string_view label) {
    auto found = entries_.find(label);
    if (found == entries_.end()) return nullptr;
    std::unique_ptr<Entry> gone = std::move(found->second);
    entries_.erase(found);
    std::lock_guard lock(labels_mutex_);
    if (auto mirrored = labels_.find(label); mirrored != labels_.end()) labels_.erase(mirrored);
    return gone;
  }

  // UI thread: a label for a popup the shell opens by itself, in use by no window.
  std::string next_popup_label() {
    std::string label;
    do {
      label = "shell-popup-" + std::to_string(popups_++);
    } while (contains(label));
    return label;
  }

 private:
  std::map<std::string, std::unique_ptr<Entry>, std::less<>> entries_;  // UI thread
  std::uint64_t popups_ = 0;                                            // UI thread
  mutable std::mutex labels_mutex_;
  std::set<std::string, std::less<>> labels_;  // mirrors entries_ for lookups off the UI thread
};

// A close request in progress: the listener may cancel it.
struct CloseRequest {
  bool pending = false;
  bool cancelled = false;
};

// Asks the listener about closing the window (the user's or the page's request). The entry
// may be gone afterwards, which counts as kept: there is nothing left to close.
enum class CloseAnswer { Close, Keep };

// Runs a handle's operation on the UI thread with the window's entry, or answers that the
// window is gone.
template <class Answer, class Table, class Operation>
Answer with_window_entry(Table& table, const std::string& label, Operation operation) {
  auto on_ui = [&]() -> Answer {
    auto* entry = table.entry(label);
    if (entry == nullptr) return fail("window " + label + " is gone");
    return operation(*entry);
  };
  UiThread* ui = table.ui();
  if (ui == nullptr) return on_ui();
  return run_on_ui(*ui, on_ui);
}

// UI thread: sends the window listener one event; a close request carries its cancel.
template <class Entry>
void send_window_event(Entry& entry, WindowEventKind kind) {
  auto& context = *entry.context;
  if (!context.window_listener || context.app == nullptr) return;
  auto* table = entry.table;
  std::string label = entry.label;
  WindowEvent event;
  event.kind = kind;
  if (kind == WindowEventKind::CloseRequested) {
    event.cancel_close = [table, label]() -> Status {
      return with_window_entry<Status>(*table, label, [&](auto& found) -> Status {
        if (!found.close.pending) return fail("window " + label + " has no close request");
        found.close.cancelled = true;
        return {};
      });
    };
  }
  std::shared_ptr<Window> window = table->handle(label);
  try {
    context.window_listener(*context.app, *window, event);
  } catch (...) {
    // A listener's fault must not take the loop down.
  }
}

template <class Entry>
CloseAnswer request_close(Entry& entry) {
  auto* table = entry.table;
  std::string label = entry.label;
  entry.close = {.pending = true, .cancelled = false};
  send_window_event(entry, WindowEventKind::CloseRequested);
  // The listener may have destroyed the window: find it again by label.
  auto* still = table->entry(label);
  if (still == nullptr) return CloseAnswer::Keep;
  still->close.pending = false;
  return still->close.cancelled ? CloseAnswer::Keep : CloseAnswer::Close;
}

}  // namespace pravela::shell
