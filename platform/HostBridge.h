#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

// One argument of a host call: a UTF-8 string or an int.
using HostArg = std::variant<std::string, int>;

enum class HostCallStatus { Ok, NotFound, Failed };

// The door to the host program (the Android activity, or the desktop host): call a static
// method by class path, method name and JNI signature, such as "()V" or
// "(Ljava/lang/String;Ljava/lang/String;I)V"; and let the host call back registered native
// callbacks ("onResp", "reShow") with string arguments, from any thread.
class HostBridge {
public:
    using NativeCallback = std::function<void(std::span<const std::string> args)>;

    virtual ~HostBridge() = default;
    virtual HostCallStatus callStatic(std::string_view className, std::string_view method,
                                      std::string_view signature,
                                      std::span<const HostArg> args) = 0;
    virtual void registerNative(std::string_view name, NativeCallback callback) = 0;
};

}  // namespace platform
