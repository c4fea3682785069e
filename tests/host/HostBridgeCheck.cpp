// The native side of the JNI round trip: a bridge made in JNI_OnLoad, driven from Java.
#include <jni.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/JniHostBridge.h"

namespace {

using platform::HostArg;
using platform::HostCallStatus;

constexpr const char* kClass = "org/tavlon/host/HostBridgeCheck";

// The bridge is set once in JNI_OnLoad, before Java can call the natives below. The mutex guards
// received alone.
struct CheckState {
    std::unique_ptr<host::JniHostBridge> bridge;
    std::mutex mutex;
    std::vector<std::string> received;
};

CheckState& state() {
    // Built on first use, which is in JNI_OnLoad, and shared by all functions here.
    static CheckState s;
    return s;
}

// Joins the arguments without a separator: onResp with "abc" is stored as "onResp:abc", and reShow
// without arguments as "reShow:".
void record(std::string name, std::span<const std::string> args) {
    std::lock_guard lock(state().mutex);
    std::string entry = std::move(name) + ":";
    for (const std::string& a : args) entry += a;
    state().received.push_back(entry);
}

// Gives an empty string on a match, so the results can simply be added up and an empty total means
// that every check passed.
std::string check(HostCallStatus got, HostCallStatus want, const char* what) {
    return got == want ? std::string() : std::string(what) + "; ";
}

jstring JNICALL runNativeChecks(JNIEnv* env, jclass) {
    host::JniHostBridge& bridge = *state().bridge;
    std::string errors;
    errors += check(bridge.callStatic(kClass, "WXLogin", "()V", {}), HostCallStatus::Ok, "login");
    // The tile character takes four bytes in UTF-8 but is a surrogate pair in Java. JNI's modified
    // UTF-8 has no four-byte form, so the bridge has to convert the text rather than pass its
    // bytes on.
    const std::vector<HostArg> share{std::string("象棋学堂 \xF0\x9F\x80\x84 & 朋友"),
                                     std::string("https://tavlon.example/s?a=1&b=2"), 2};
    errors += check(bridge.callStatic("org.tavlon.host.HostBridgeCheck", "WXShareMsgToFriends",
                                      "(Ljava/lang/String;Ljava/lang/String;I)V", share),
                    HostCallStatus::Ok, "share");
    errors +=
        check(bridge.callStatic(kClass, "marketComment", "()V", {}), HostCallStatus::Ok, "market");
    errors += check(bridge.callStatic(kClass, "eixtMyProg", "()V", {}), HostCallStatus::Ok, "exit");
    errors += check(bridge.callStatic(kClass, "noSuchMethod", "()V", {}), HostCallStatus::NotFound,
                    "missing method");
    errors += check(bridge.callStatic("org/tavlon/host/NoSuchClass", "WXLogin", "()V", {}),
                    HostCallStatus::NotFound, "missing class");
    errors += check(bridge.callStatic(kClass, "WXLogin", "(I)V", std::vector<HostArg>{1}),
                    HostCallStatus::NotFound, "wrong signature");
    errors += check(
        bridge.callStatic(kClass, "WXShareMsgToFriends", "(Ljava/lang/String;Ljava/lang/String;I)V",
                          std::vector<HostArg>{1, 2, 3}),
        HostCallStatus::Failed, "wrong arguments");
    // The exception must not stay pending after this call, because this thread goes on to use JNI
    // for the result string.
    errors += check(bridge.callStatic(kClass, "fails", "()V", {}), HostCallStatus::Failed,
                    "throwing method");
    // From a thread the JVM has never seen: attached for the call, detached after.
    HostCallStatus fromThread = HostCallStatus::Failed;
    // The status starts as Failed, so a call that never reports counts as an error. The join comes
    // before the read, so no lock is needed.
    std::thread worker([&] { fromThread = bridge.callStatic(kClass, "WXLogin", "()V", {}); });
    worker.join();
    errors += check(fromThread, HostCallStatus::Ok, "login from a native thread");
    // The labels are plain ASCII, which NewStringUTF takes as it is. received() goes through
    // toJavaString because its text can hold any character.
    return env->NewStringUTF(errors.c_str());
}

// Joins the entries in order of arrival, for example "onResp:abc|reShow:".
jstring JNICALL received(JNIEnv* env, jclass) {
    std::lock_guard lock(state().mutex);
    std::string joined;
    for (std::size_t i = 0; i < state().received.size(); ++i) {
        if (i > 0) joined += "|";
        joined += state().received[i];
    }
    return host::toJavaString(env, joined);
}

}  // namespace

// Handlers are registered before the Java natives are bound, so a Java call cannot arrive before
// its handler. Returning JNI_ERR makes the library load fail in Java.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    state().bridge = std::make_unique<host::JniHostBridge>(vm);
    host::JniHostBridge& bridge = *state().bridge;
    bridge.registerNative("onResp", [](std::span<const std::string> a) { record("onResp", a); });
    bridge.registerNative("reShow", [](std::span<const std::string> a) { record("reShow", a); });
    // The class is loaded here, on a thread that can see it. On a thread attached from native
    // code, FindClass searches only the system class loader.
    if (!bridge.preloadClass(env, kClass) ||
        !bridge.bindNative(env, kClass, "onResp", "(Ljava/lang/String;)V") ||
        !bridge.bindNative(env, kClass, "reShow", "()V")) {
        return JNI_ERR;
    }
    // RegisterNatives ties these functions to the class by pointer, so they need no exported Java_
    // names. The count passed below must match this table.
    const JNINativeMethod checks[] = {
        {const_cast<char*>("runNativeChecks"), const_cast<char*>("()Ljava/lang/String;"),
         reinterpret_cast<void*>(&runNativeChecks)},
        {const_cast<char*>("received"), const_cast<char*>("()Ljava/lang/String;"),
         reinterpret_cast<void*>(&received)},
    };
    jclass cls = env->FindClass(kClass);
    if (!cls || env->RegisterNatives(cls, checks, 2) != 0) return JNI_ERR;
    env->DeleteLocalRef(cls);
    return JNI_VERSION_1_6;
}
