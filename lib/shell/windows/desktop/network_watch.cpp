/*
 * Calls back when the machine regains internet connectivity. The constructor reads the present
 * state, then subscribes a reference-counted sink to the network list manager's events; the sink
 * compares each report with the last one, and the destructor ends the subscription. If a step of
 * the setup fails, the object exists but reports nothing.
 */
#include "desktop/network_watch.hpp"

#include <netlistmgr.h>

#include <atomic>
#include <utility>

#include "pravela/shell/error.hpp"

namespace pravela::shell::windows {
namespace {

// A local network alone is not the way to the panel's server.
bool online(NLM_CONNECTIVITY connectivity) {
  return (connectivity & (NLM_CONNECTIVITY_IPV4_INTERNET | NLM_CONNECTIVITY_IPV6_INTERNET)) != 0;
}

}  // namespace

class NetworkWatch::Sink final : public INetworkListManagerEvents {
 public:
  Sink(std::function<void()> on_back, bool online_now)
      : on_back_(std::move(on_back)), online_(online_now) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_INetworkListManagerEvents)) {
      *object = static_cast<INetworkListManagerEvents*>(this);
      // The caller receives a reference of its own and has to release it.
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
  HRESULT STDMETHODCALLTYPE ConnectivityChanged(NLM_CONNECTIVITY connectivity) override {
    return guarded(
        [&] {
          // Only the change from offline to online calls back: online, offline, online calls once,
          // while a second online report, such as IPv6 joining IPv4, does not.
          const bool was_online = std::exchange(online_, online(connectivity));
          if (online_ && !was_online) on_back_();
          return S_OK;
        },
        E_FAIL);
  }

 private:
  std::atomic<ULONG> references_{1};
  std::function<void()> on_back_;
  bool online_;
};

NetworkWatch::NetworkWatch(std::function<void()> on_back) {
  ComPtr<INetworkListManager> manager;
  if (FAILED(CoCreateInstance(CLSID_NetworkListManager, nullptr, CLSCTX_ALL,
                              IID_INetworkListManager, reinterpret_cast<void**>(manager.out())))) {
    return;
  }
  NLM_CONNECTIVITY now = NLM_CONNECTIVITY_DISCONNECTED;
  // An unknown state counts as offline, so the first report of internet access then triggers the
  // callback.
  if (FAILED(manager->GetConnectivity(&now))) now = NLM_CONNECTIVITY_DISCONNECTED;
  ComPtr<IConnectionPointContainer> points =
      manager.query<IConnectionPointContainer>(IID_IConnectionPointContainer);
  if (!points || FAILED(points->FindConnectionPoint(IID_INetworkListManagerEvents, point_.out()))) {
    point_.reset();
    return;
  }
  // The sink starts with a count of 1, which adopt takes over without adding another. Once
  // subscribed, the connection point holds its own reference and the local one can go.
  ComPtr<Sink> sink = ComPtr<Sink>::adopt(new Sink(std::move(on_back), online(now)));
  if (FAILED(point_->Advise(sink.get(), &cookie_))) point_.reset();
}

NetworkWatch::~NetworkWatch() {
  // A set point_ means that Advise succeeded and cookie_ is valid; the constructor clears it on
  // failure.
  if (point_) point_->Unadvise(cookie_);
}

}  // namespace pravela::shell::windows
