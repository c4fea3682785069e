/*
 * Keeps callbacks by name behind one mutex; registering a name again replaces its callback, and an
 * empty callback counts as none.
 */
#include "host/NativeCallbacks.h"

#include <utility>

namespace host {

void NativeCallbacks::set(std::string_view name, platform::HostBridge::NativeCallback callback) {
    std::lock_guard lock(mutex_);
    callbacks_.insert_or_assign(std::string(name), std::move(callback));
}

bool NativeCallbacks::invoke(std::string_view name, std::span<const std::string> args) const {
    platform::HostBridge::NativeCallback callback;
    {
        std::lock_guard lock(mutex_);
        const auto it = callbacks_.find(name);
        if (it == callbacks_.end() || !it->second) return false;
        // The copy stays valid if another thread replaces the entry during the call.
        callback = it->second;
    }
    callback(args);
    return true;
}

}  // namespace host
