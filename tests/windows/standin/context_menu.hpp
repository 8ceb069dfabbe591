// The context menu the runtime would show, as the test describes it: its items (name, label,
// command id, kind), where it was opened (the main frame or a frame, a link or not) and the
// program's answer, read back once its deferral (if it took one) completes.
#pragma once

#include <vector>

#include "args.hpp"

namespace standin {

// Serves WebView2's context menu interfaces from plain public fields that other code sets
// directly. The arguments own one reference to the item collection and one to the target, and the
// collection owns one to each item, so dropping the last reference to the arguments lets go of the
// whole tree. Getters that hand out an object add a reference for the caller, which may therefore
// keep a part longer than the arguments. The program's answer comes in through the put_ methods
// and stays in selected and handled.
class MenuItem final : public STANDIN_COM(ICoreWebView2ContextMenuItem) {
 public:
  std::wstring name, label;
  INT32 command = 0;
  COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind = COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_COMMAND;
  bool enabled = true, checked = false;
  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* out) override { return give(name, out); }
  HRESULT STDMETHODCALLTYPE get_Label(LPWSTR* out) override { return give(label, out); }
  HRESULT STDMETHODCALLTYPE get_CommandId(INT32* out) override {
    *out = command;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND* out) override {
    *out = kind;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsEnabled(BOOL* out) override { return give_bool(enabled, out); }
  HRESULT STDMETHODCALLTYPE get_IsChecked(BOOL* out) override { return give_bool(checked, out); }
};

class MenuItems final : public STANDIN_COM(ICoreWebView2ContextMenuItemCollection) {
 public:
  // Adding an item hands its reference over: a new MenuItem starts with a count of one, so it goes
  // in without AddRef, while a pointer that someone else still owns needs one first.
  std::vector<MenuItem*> items;  // each with a reference
  ~MenuItems() override {
    // Released, not deleted, because the program may still hold an item it got from
    // GetValueAtIndex.
    for (MenuItem* item : items) item->Release();
  }
  HRESULT STDMETHODCALLTYPE get_Count(UINT32* out) override {
    *out = static_cast<UINT32>(items.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index,
                                            ICoreWebView2ContextMenuItem** out) override {
    // The index is unsigned, so the upper bound is the whole check: with three items 0 to 2
    // succeed and 3 is refused, and an empty collection refuses 0 too.
    if (index >= items.size()) return E_INVALIDARG;
    items[index]->AddRef();
    *out = items[index];
    return S_OK;
  }
};

class MenuTarget final : public STANDIN_COM(ICoreWebView2ContextMenuTarget) {
 public:
  // An empty link means that the menu was not opened on a link; get_HasLinkUri derives its answer
  // from this, so there is no separate flag to keep in step.
  std::wstring page, frame, link;
  bool main_frame = true;
  HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND* out) override {
    *out = COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND_PAGE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsRequestedForMainFrame(BOOL* out) override {
    return give_bool(main_frame, out);
  }
  HRESULT STDMETHODCALLTYPE get_PageUri(LPWSTR* out) override { return give(page, out); }
  HRESULT STDMETHODCALLTYPE get_FrameUri(LPWSTR* out) override { return give(frame, out); }
  HRESULT STDMETHODCALLTYPE get_HasLinkUri(BOOL* out) override {
    return give_bool(!link.empty(), out);
  }
  HRESULT STDMETHODCALLTYPE get_LinkUri(LPWSTR* out) override { return give(link, out); }
};

class ContextMenuArgs final : public STANDIN_COM(ICoreWebView2ContextMenuRequestedEventArgs),
                              public Deferrable {
 public:
  // Both objects are born with the one reference that the destructor gives back; code that puts
  // another object here must release this one first.
  MenuItems* items = new MenuItems();
  MenuTarget* target = new MenuTarget();
  POINT location{};
  // Stays -1 until the program chooses, which keeps "no choice" apart from an item left at its
  // default command of 0.
  INT32 selected = -1;
  bool handled = false;
  ~ContextMenuArgs() override {
    items->Release();
    target->Release();
  }
  HRESULT STDMETHODCALLTYPE get_MenuItems(ICoreWebView2ContextMenuItemCollection** out) override {
    items->AddRef();
    *out = items;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ContextMenuTarget(ICoreWebView2ContextMenuTarget** out) override {
    target->AddRef();
    *out = target;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Location(POINT* out) override {
    *out = location;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_SelectedCommandId(INT32 value) override {
    // Kept as given, without a look at the items, so a test sees exactly the number the program
    // sent.
    selected = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_SelectedCommandId(INT32* out) override {
    *out = selected;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* out) override { return give_bool(handled, out); }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** out) override { return defer(out); }

 protected:
  // Gives the Deferrable base the IUnknown of the whole object, through which its references are
  // counted.
  IUnknown* self() override { return this; }
};

}  // namespace standin
