#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/HostBridge.h"

namespace app {

// The host as the app sees it: every call goes through to the real host, and a sign-in the
// host was asked for counts as under way until the host calls "onResp" back. The scripted
// driver holds its clock while that is so, as it does for network transfers, so a script
// reads the same however long the host takes. It also counts the calls, for the driver.
class TrackedHost final : public platform::HostBridge {
  public:
    explicit TrackedHost(platform::HostBridge& host) : host_(host) {}

    platform::HostCallStatus callStatic(std::string_view className, std::string_view method,
                                        std::string_view signature,
                                        std::span<const platform::HostArg> args) override;
    void registerNative(std::string_view name, NativeCallback callback) override;

    bool signInUnderWay() const { return awaiting_->load() > 0; }
    // How often the app has called a host method so far (share, rate, exit, ...).
    int callCount(std::string_view method) const;

  private:
    platform::HostBridge& host_;
    // Shared with the callbacks the host holds, which may outlive this object.
    std::shared_ptr<std::atomic<int>> awaiting_ = std::make_shared<std::atomic<int>>(0);
    mutable std::mutex callsMutex_;
    std::map<std::string, int, std::less<>> calls_;
};

}  // namespace app
