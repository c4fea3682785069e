#pragma once

#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "platform/HostBridge.h"

namespace host {

// The native callbacks a host may invoke ("onResp", "reShow"), by name. The host calls them
// on its own threads, so registration and dispatch are locked; a callback runs outside the
// lock so it may register others.
class NativeCallbacks {
  public:
    void set(std::string_view name, platform::HostBridge::NativeCallback callback);
    // Runs the callback registered under name; false when there is none.
    bool invoke(std::string_view name, std::span<const std::string> args) const;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, platform::HostBridge::NativeCallback, std::less<>> callbacks_;
};

}  // namespace host
