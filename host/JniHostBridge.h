#pragma once

#include <jni.h>

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "host/NativeCallbacks.h"
#include "platform/HostBridge.h"

namespace host {

// Host calls over JNI: static methods of the host's Java classes, called from any native
// thread (threads that are not Java's are attached for their lifetime), with string and int
// arguments; and the native callbacks the host's Java code invokes.
class JniHostBridge final : public platform::HostBridge {
  public:
    explicit JniHostBridge(JavaVM* vm) : vm_(vm) {}
    ~JniHostBridge() override;
    JniHostBridge(const JniHostBridge&) = delete;
    JniHostBridge& operator=(const JniHostBridge&) = delete;

    platform::HostCallStatus callStatic(std::string_view className, std::string_view method,
                                        std::string_view signature,
                                        std::span<const platform::HostArg> args) override;
    void registerNative(std::string_view name, NativeCallback callback) override {
        callbacks_.set(name, std::move(callback));
    }

    // Looks a class up on a thread that Java started and keeps a global reference, so
    // threads without the application's class loader can still reach it.
    bool rememberClass(JNIEnv* env, std::string_view className);

    const NativeCallbacks& callbacks() const { return callbacks_; }

  private:
    JNIEnv* currentEnv();
    jclass findClass(JNIEnv* env, std::string_view className);

    JavaVM* vm_;
    std::mutex mutex_;
    std::map<std::string, jclass, std::less<>> classes_;
    NativeCallbacks callbacks_;
};

// The bridge made when the host loaded the native library, or null before that.
JniHostBridge* jniBridge();

}  // namespace host
