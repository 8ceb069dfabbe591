// WebView2's event and completion handlers are COM objects with one Invoke method. This turns a
// C++ callable into one: reference counted, and no exception crosses into the web view.
#pragma once

#include <atomic>
#include <functional>
#include <utility>

#include <unknwn.h>
#include <windows.h>

#include "pravela/shell/error.hpp"

namespace pravela::shell::windows {

template <class Interface, const IID& kInterfaceId, class... Arguments>
class ComCallback final : public Interface {
 public:
  using Body = std::function<HRESULT(Arguments...)>;

  // The new handler with one reference, which the caller hands over (to add_*, or a Create*
  // call) and then releases.
  static Interface* make(Body body) { return new ComCallback(std::move(body)); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, kInterfaceId)) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Arguments... arguments) override {
    return guarded([&] { return body_(arguments...); }, E_FAIL);
  }

 private:
  explicit ComCallback(Body body) : body_(std::move(body)) {}
  std::atomic<ULONG> references_{1};
  Body body_;
};

// One kind of handler: its interface, identifier and Invoke's parameters.
template <class Interface, const IID& kInterfaceId, class... Arguments>
struct Handler {
  using Callback = ComCallback<Interface, kInterfaceId, Arguments...>;

  // Hands a new handler to a registration call (add_Event(handler, &token), Create*(…, handler))
  // and drops the caller's reference, whatever the call answers.
  template <class Body, class Register>
  static HRESULT attach(Body&& body, Register&& register_handler) {
    Interface* handler = Callback::make(std::forward<Body>(body));
    HRESULT result = register_handler(handler);
    handler->Release();
    return result;
  }
};

}  // namespace pravela::shell::windows
