// Owning pointers for the C objects of GLib, GTK and WebKit, so that nothing raw escapes a
// function: GObject references (adopted or ref-sunk), g_free'd memory, GError and GBytes/
// GVariant-style boxed values with their own unref function.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include <glib-object.h>
#include <glib.h>

namespace pravela::shell::gtk {

// A strong reference to a GObject. `adopt` takes over a reference the caller already owns
// (a `*_new` result of a non-floating type); `ref` adds one; `ref_sink` sinks a floating
// reference (widgets, variants built with a floating ref) or adds one.
template <class T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  GObjectPtr(std::nullptr_t) {}
  ~GObjectPtr() { reset(); }

  static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
  static GObjectPtr ref(T* object) {
    if (object != nullptr) g_object_ref(object);
    return GObjectPtr(object);
  }
  static GObjectPtr ref_sink(T* object) {
    if (object != nullptr) g_object_ref_sink(object);
    return GObjectPtr(object);
  }

  GObjectPtr(const GObjectPtr& other) : object_(other.object_) {
    if (object_ != nullptr) g_object_ref(object_);
  }
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  void reset() {
    if (object_ != nullptr) g_object_unref(std::exchange(object_, nullptr));
  }
  // Hands the reference over to a C function that takes ownership ("transfer full").
  T* release() { return std::exchange(object_, nullptr); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  friend bool operator==(const GObjectPtr& a, const GObjectPtr& b) {
    return a.object_ == b.object_;
  }

 private:
  explicit GObjectPtr(T* object) : object_(object) {}
  T* object_ = nullptr;
};

template <class T>
GObjectPtr<T> adopt_object(T* object) {
  return GObjectPtr<T>::adopt(object);
}
template <class T>
GObjectPtr<T> ref_object(T* object) {
  return GObjectPtr<T>::ref(object);
}
template <class T>
GObjectPtr<T> ref_sink_object(T* object) {
  return GObjectPtr<T>::ref_sink(object);
}

// Memory freed with g_free: strings answered "transfer full" by GLib and friends.
struct GFreeDeleter {
  void operator()(void* memory) const { g_free(memory); }
};
template <class T>
using GFreePtr = std::unique_ptr<T, GFreeDeleter>;
using GCharPtr = GFreePtr<gchar>;

inline GCharPtr adopt_string(gchar* text) {
  return GCharPtr(text);
}
// An owned C string as a std::string ("" for null), freeing it.
inline std::string take_string(gchar* text) {
  GCharPtr owned(text);
  return owned ? std::string(owned.get()) : std::string();
}

// A strv freed with g_strfreev.
struct GStrvDeleter {
  void operator()(gchar** strv) const { g_strfreev(strv); }
};
using GStrvPtr = std::unique_ptr<gchar*, GStrvDeleter>;

// A GError out-parameter: pass `error.out()` to the C call, then test and read it.
class GErrorPtr {
 public:
  GErrorPtr() = default;
  ~GErrorPtr() { reset(); }
  GErrorPtr(const GErrorPtr&) = delete;
  GErrorPtr& operator=(const GErrorPtr&) = delete;
  GErrorPtr(GErrorPtr&& other) noexcept : error_(std::exchange(other.error_, nullptr)) {}
  GErrorPtr& operator=(GErrorPtr&& other) noexcept {
    if (this != &other) {
      reset();
      error_ = std::exchange(other.error_, nullptr);
    }
    return *this;
  }

  // Clears any earlier error first, as GError out-parameters must be NULL on entry.
  GError** out() {
    reset();
    return &error_;
  }
  void reset() {
    if (error_ != nullptr) g_error_free(std::exchange(error_, nullptr));
  }

  GError* get() const { return error_; }
  GError* operator->() const { return error_; }
  explicit operator bool() const { return error_ != nullptr; }
  std::string message() const {
    return error_ != nullptr && error_->message != nullptr ? error_->message : "unknown error";
  }
  bool matches(GQuark domain, int code) const { return g_error_matches(error_, domain, code); }

 private:
  GError* error_ = nullptr;
};

// Boxed values with their own unref function: GBytes, GVariant, GMainContext, GSource, …
template <class T, void (*Unref)(T*)>
struct UnrefDeleter {
  void operator()(T* value) const {
    if (value != nullptr) Unref(value);
  }
};
template <class T, void (*Unref)(T*)>
using UnrefPtr = std::unique_ptr<T, UnrefDeleter<T, Unref>>;

using GBytesPtr = UnrefPtr<GBytes, g_bytes_unref>;
using GVariantPtr = UnrefPtr<GVariant, g_variant_unref>;
using GSourcePtr = UnrefPtr<GSource, g_source_unref>;
using GMainContextPtr = UnrefPtr<GMainContext, g_main_context_unref>;
using GMainLoopPtr = UnrefPtr<GMainLoop, g_main_loop_unref>;
using GHashTablePtr = UnrefPtr<GHashTable, g_hash_table_unref>;
using GKeyFilePtr = UnrefPtr<GKeyFile, g_key_file_unref>;
using GVariantBuilderPtr = UnrefPtr<GVariantBuilder, g_variant_builder_unref>;

// A GVariant that may be floating (g_variant_new_*): sinks it so the pointer owns it.
inline GVariantPtr sink_variant(GVariant* value) {
  return GVariantPtr(value != nullptr ? g_variant_ref_sink(value) : nullptr);
}

}  // namespace pravela::shell::gtk
