// Natives of the Java test class: they use the bridge exactly as the app does.
#include <jni.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/JniHostBridge.h"

namespace {

constexpr const char* kActivity = "org/tavlon/host/HostActivity";
// Guards gReceived, since onResp may arrive on another thread than the one that reads it.
std::mutex gMutex;
std::string gReceived;

// NewStringUTF expects modified UTF-8 and stops at the first zero byte, so use this for text
// without zero bytes or characters outside the basic plane.
jstring text(JNIEnv* env, const std::string& s) {
    return env->NewStringUTF(s.c_str());
}

// Empty on a match, otherwise the label and "; ", so the joined results name just the calls that
// went wrong.
std::string check(platform::HostCallStatus got, platform::HostCallStatus want, const char* what) {
    return got == want ? std::string() : std::string(what) + "; ";
}

}  // namespace

// Java must call this before it causes an onResp that it wants recorded. Each answer ends with a
// bar, so codes a and b give "a|b|", and "?" stands for a call without arguments.
extern "C" JNIEXPORT void JNICALL Java_org_tavlon_host_HostBridgeTest_installCallbacks(JNIEnv*,
                                                                                       jclass) {
    host::jniBridge()->registerNative("onResp", [](std::span<const std::string> args) {
        std::lock_guard lock(gMutex);
        gReceived += (args.empty() ? std::string("?") : args[0]) + "|";
    });
}

extern "C" JNIEXPORT jstring JNICALL Java_org_tavlon_host_HostBridgeTest_runNativeCalls(JNIEnv* env,
                                                                                        jclass) {
    using platform::HostArg;
    using platform::HostCallStatus;
    // Used without a null check, so the bridge must exist before Java calls this.
    host::JniHostBridge& bridge = *host::jniBridge();
    std::string problems;
    problems +=
        check(bridge.callStatic(kActivity, "WXLogin", "()V", {}), HostCallStatus::Ok, "WXLogin");
    const std::vector<HostArg> share{std::string("象棋 \xF0\x9F\x98\x80 & ="),
                                     std::string("http://x/?a=1&b=2"), 2};
    problems += check(bridge.callStatic(kActivity, "WXShareMsgToFriends",
                                        "(Ljava/lang/String;Ljava/lang/String;I)V", share),
                      HostCallStatus::Ok, "share");
    problems += check(bridge.callStatic(kActivity, "noSuchMethod", "()V", {}),
                      HostCallStatus::NotFound, "missing method");
    // The argument fits the signature given, but WXLogin has no such overload, so the lookup
    // itself has to fail.
    problems += check(bridge.callStatic(kActivity, "WXLogin", "(Ljava/lang/String;)V",
                                        std::vector<HostArg>{std::string("x")}),
                      HostCallStatus::NotFound, "wrong signature");
    problems += check(bridge.callStatic("org/tavlon/host/Missing", "WXLogin", "()V", {}),
                      HostCallStatus::NotFound, "missing class");
    // The calls after this one use JNI on the same thread, which a pending exception would
    // disturb.
    problems += check(bridge.callStatic(kActivity, "failing", "()V", {}), HostCallStatus::Failed,
                      "a Java exception is a failure, cleared");
    problems += check(bridge.callStatic(kActivity, "WXShareMsgToFriends",
                                        "(Ljava/lang/String;Ljava/lang/String;I)V",
                                        std::vector<HostArg>{1, 2, 3}),
                      HostCallStatus::Failed, "arguments that do not fit the signature");
    return text(env, problems);
}

// Returns everything recorded so far. Nothing empties gReceived, so a later call also returns the
// earlier answers.
extern "C" JNIEXPORT jstring JNICALL Java_org_tavlon_host_HostBridgeTest_received(JNIEnv* env,
                                                                                  jclass) {
    std::lock_guard lock(gMutex);
    return text(env, gReceived);
}

extern "C" JNIEXPORT jstring JNICALL
Java_org_tavlon_host_HostBridgeTest_callFromNativeThread(JNIEnv* env, jclass) {
    platform::HostCallStatus status = platform::HostCallStatus::Failed;
    // The JNIEnv belongs to the Java thread and must not be used inside this lambda; the bridge
    // has to get one for the new thread. The join in the same statement makes status ready to
    // read, and its initial Failed stands if nothing is reported.
    std::thread([&] {
        status = host::jniBridge()->callStatic(kActivity, "marketComment", "()V", {});
    }).join();
    return text(env, status == platform::HostCallStatus::Ok ? "" : "native thread call failed");
}
