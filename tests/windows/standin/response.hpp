// The site's answer to a navigation's request, as WebResourceResponseReceived hands it over: the
// request's address and method, the status and the headers the test chose. No content.
#pragma once

#include <cwctype>
#include <map>
#include <string>

#include "args.hpp"

namespace standin {

// Serves the request and response of one received answer from public fields that default to a GET
// with status 200. The event arguments own the request and the response view, and the view owns
// its headers; getters add a reference for the caller, so a part can outlive the arguments. Header
// lookups turn the asked name to lower case before searching.
class ResourceRequest final : public STANDIN_COM(ICoreWebView2WebResourceRequest) {
 public:
  std::wstring uri, method = L"GET";
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return give(uri, out); }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* out) override { return give(method, out); }
};

// Header names are matched without regard to case, as HTTP's are.
class ResponseHeaders final : public STANDIN_COM(ICoreWebView2HttpResponseHeaders) {
 public:
  // Whoever fills the map must pass names through lower: a value stored under "Retry-After" would
  // not be found, since the lookup asks for "retry-after".
  std::map<std::wstring, std::wstring> values;  // by lower-case name
  HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* out) override {
    // Checked before lower, whose std::wstring parameter cannot be built from a null pointer.
    if (name == nullptr || out == nullptr) return E_POINTER;
    return give_bool(values.contains(lower(name)), out);
  }
  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* out) override {
    if (name == nullptr || out == nullptr) return E_POINTER;
    auto found = values.find(lower(name));
    // A missing header is an error, unlike one present with an empty value, which succeeds.
    if (found == values.end()) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    return give(found->second, out);
  }
  // Takes its own copy, so the caller's text stays unchanged.
  static std::wstring lower(std::wstring name) {
    for (wchar_t& c : name) c = static_cast<wchar_t>(towlower(c));
    return name;
  }
};

class ResponseView final : public STANDIN_COM(ICoreWebView2WebResourceResponseView) {
 public:
  // The new headers object starts with one reference, which belongs to this view until the
  // destructor releases it.
  ResponseView() : headers(new ResponseHeaders()) {}
  ~ResponseView() override { headers->Release(); }
  int status = 200;
  ResponseHeaders* headers;
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* out) override {
    if (out == nullptr) return E_POINTER;
    *out = status;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders** out) override {
    if (out == nullptr) return E_POINTER;
    headers->AddRef();
    *out = headers;
    return S_OK;
  }
};

class ResponseReceivedArgs final
    : public STANDIN_COM(ICoreWebView2WebResourceResponseReceivedEventArgs) {
 public:
  ResponseReceivedArgs() : request(new ResourceRequest()), response(new ResponseView()) {}
  ~ResponseReceivedArgs() override {
    // Gives up this object's references; a request or response the program still holds lives on.
    request->Release();
    response->Release();
  }
  ResourceRequest* request;
  ResponseView* response;
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** out) override {
    if (out == nullptr) return E_POINTER;
    request->AddRef();
    *out = request;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponseView** out) override {
    if (out == nullptr) return E_POINTER;
    response->AddRef();
    *out = response;
    return S_OK;
  }
};

}  // namespace standin
