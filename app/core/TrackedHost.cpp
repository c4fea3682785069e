/*
 * Passes host calls on while keeping two tallies: calls per method under a mutex, and sign-ins
 * awaiting their answer in an atomic. callStatic raises the second before it asks for WXLogin, and
 * the wrapper that registerNative puts around onResp lowers it. The onResp callback must therefore
 * be registered through this object, or the count would stay up.
 */
#include "app/core/TrackedHost.h"

namespace app {

platform::HostCallStatus TrackedHost::callStatic(std::string_view className,
                                                 std::string_view method,
                                                 std::string_view signature,
                                                 std::span<const platform::HostArg> args) {
    {
        std::lock_guard lock(callsMutex_);
        auto it = calls_.find(method);
        if (it == calls_.end()) it = calls_.emplace(std::string(method), 0).first;
        ++it->second;
    }
    const bool signIn = method == "WXLogin";
    // Counted before the call, since the answer may arrive while it still runs.
    if (signIn) ++*awaiting_;
    const platform::HostCallStatus status = host_.callStatic(className, method, signature, args);
    if (signIn && status != platform::HostCallStatus::Ok) --*awaiting_;
    return status;
}

int TrackedHost::callCount(std::string_view method) const {
    std::lock_guard lock(callsMutex_);
    const auto it = calls_.find(method);
    return it == calls_.end() ? 0 : it->second;
}

void TrackedHost::registerNative(std::string_view name, NativeCallback callback) {
    if (name != "onResp") {
        host_.registerNative(name, std::move(callback));
        return;
    }
    // The callback's work (handing the code to the HTTP client) is done before the sign-in
    // stops counting, so there is no moment when neither is under way.
    host_.registerNative(name, [awaiting = awaiting_,
                                callback = std::move(callback)](std::span<const std::string> args) {
        if (callback) callback(args);
        int now = awaiting->load();
        // Stops at zero, so an answer nobody asked for cannot make the count negative.
        while (now > 0 && !awaiting->compare_exchange_weak(now, now - 1)) {
        }
    });
}

}  // namespace app
