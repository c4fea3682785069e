#pragma once

#include <jni.h>

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/HostBridge.h"

namespace host {

// The host call facility over JNI, for the Android activity (and any JVM). Calls may come
// from any thread: a thread the JVM does not know is attached for the call and detached after.
// The host calls back through native methods bound with bindNative; their callbacks run on
// the host's thread, so they should only hand work on (for example to the HTTP client).
class JniHostBridge final : public platform::HostBridge {
  public:
    explicit JniHostBridge(JavaVM* vm);
    ~JniHostBridge() override;
    JniHostBridge(const JniHostBridge&) = delete;
    JniHostBridge& operator=(const JniHostBridge&) = delete;

    platform::HostCallStatus callStatic(std::string_view className, std::string_view method,
                                        std::string_view signature,
                                        std::span<const platform::HostArg> args) override;
    void registerNative(std::string_view name, NativeCallback callback) override;

    // Binds the Java native method `name` of `className` to the callback registered under
    // the same name. Supported shapes: "()V" and "(Ljava/lang/String;)V". Call it on a Java
    // thread (JNI_OnLoad or a native method), where the app's classes can be found.
    bool bindNative(JNIEnv* env, std::string_view className, std::string_view name,
                    std::string_view signature);
    // Keeps a class found now for calls from native threads later: the class loader a
    // native thread sees cannot find an app's classes on Android.
    bool preloadClass(JNIEnv* env, std::string_view className);

    // Runs the callback registered under `name`; used by the bound entry points.
    void dispatch(std::string_view name, std::span<const std::string> args);

  private:
    jclass findClass(JNIEnv* env, const std::string& className);

    JavaVM* vm_;
    std::mutex mutex_;
    std::map<std::string, NativeCallback, std::less<>> callbacks_;
    std::map<std::string, jclass, std::less<>> classes_;  // global references
};

// UTF-8 to a Java string through UTF-16, so characters beyond the BMP (emoji in nicknames)
// arrive intact and malformed bytes cannot upset the JVM. Null when out of memory.
jstring toJavaString(JNIEnv* env, std::string_view utf8);
std::string fromJavaString(JNIEnv* env, jstring text);

}  // namespace host
