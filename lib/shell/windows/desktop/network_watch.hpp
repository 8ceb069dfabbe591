// The system's word that the network is back, for the outage retries: the network list manager's
// connectivity events, which COM delivers on the UI thread's apartment through its message loop.
// Where the system has no such service or refuses the subscription, nothing is watched, and the
// retries keep to their timer and to the window shown.
#pragma once

#include <windows.h>

#include <ocidl.h>

#include <functional>

#include "common/com_ptr.hpp"

namespace pravela::shell::windows {

class NetworkWatch {
 public:
  // UI thread, with COM started there. `on_back` runs on the UI thread each time the system
  // reports a way to the internet after it reported none.
  explicit NetworkWatch(std::function<void()> on_back);
  ~NetworkWatch();
  NetworkWatch(const NetworkWatch&) = delete;
  NetworkWatch& operator=(const NetworkWatch&) = delete;

 private:
  class Sink;
  ComPtr<IConnectionPoint> point_;
  DWORD cookie_ = 0;
};

}  // namespace pravela::shell::windows
