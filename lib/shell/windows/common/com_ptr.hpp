// An owning pointer for COM interfaces: one reference, released once.
#pragma once

#include <utility>

#include <unknwn.h>

namespace pravela::shell::windows {

template <class Interface>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller already holds.
  static ComPtr adopt(Interface* raw) {
    ComPtr owned;
    owned.raw_ = raw;
    return owned;
  }
  // Adds a reference of its own.
  static ComPtr share(Interface* raw) {
    if (raw != nullptr) raw->AddRef();
    return adopt(raw);
  }
  ComPtr(const ComPtr& other) : raw_(other.raw_) {
    if (raw_ != nullptr) raw_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(raw_, other.raw_);
    return *this;
  }
  ~ComPtr() { reset(); }

  void reset() {
    if (Interface* old = std::exchange(raw_, nullptr)) old->Release();
  }
  Interface* get() const { return raw_; }
  Interface* operator->() const { return raw_; }
  explicit operator bool() const { return raw_ != nullptr; }
  // For out-parameters: releases what is held first.
  Interface** out() {
    reset();
    return &raw_;
  }

  // Another interface of the same object, or empty. The identifier is named, not deduced: the
  // web view's header declares its interfaces without the uuid attribute mingw's __uuidof needs.
  template <class Other>
  ComPtr<Other> query(const IID& id) const {
    ComPtr<Other> other;
    if (raw_ != nullptr) {
      if (FAILED(raw_->QueryInterface(id, reinterpret_cast<void**>(other.out())))) {
        other.reset();
      }
    }
    return other;
  }

 private:
  Interface* raw_ = nullptr;
};

// A string the callee allocated with CoTaskMemAlloc (WebView2's LPWSTR out-parameters).
class CoString {
 public:
  CoString() = default;
  CoString(const CoString&) = delete;
  CoString& operator=(const CoString&) = delete;
  ~CoString() { CoTaskMemFree(raw_); }
  LPWSTR* out() {
    CoTaskMemFree(raw_);
    raw_ = nullptr;
    return &raw_;
  }
  const wchar_t* get() const { return raw_ != nullptr ? raw_ : L""; }

 private:
  LPWSTR raw_ = nullptr;
};

}  // namespace pravela::shell::windows
