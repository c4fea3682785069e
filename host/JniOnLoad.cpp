// Entry points of the native library that the Java host loads. The JNI ABI hands us one
// process-wide VM, so the bridge made here is the one process-wide object of this library.
#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "host/JniHostBridge.h"
#include "host/Utf16.h"

#ifndef TAVLON_HOST_ACTIVITY_CLASS
#define TAVLON_HOST_ACTIVITY_CLASS "org/tavlon/host/HostActivity"
#endif
#ifndef TAVLON_NATIVE_BRIDGE_CLASS
#define TAVLON_NATIVE_BRIDGE_CLASS "org/tavlon/host/NativeBridge"
#endif

namespace host {
namespace {

std::unique_ptr<JniHostBridge> gBridge;

std::string toUtf8(JNIEnv* env, jstring text) {
    if (text == nullptr) return {};
    const jsize length = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (chars == nullptr) {
        env->ExceptionClear();
        return {};
    }
    std::string utf8 =
        utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(chars), length));
    env->ReleaseStringChars(text, chars);
    return utf8;
}

// NativeBridge.onResp(String code): the host hands over WeChat's authorisation code.
void JNICALL onResp(JNIEnv* env, jclass, jstring code) {
    if (!gBridge) return;
    const std::vector<std::string> args{toUtf8(env, code)};
    gBridge->callbacks().invoke("onResp", args);
}

// HostActivity.reShow(): the activity came back to the front; nothing to do unless asked.
void JNICALL reShow(JNIEnv*, jclass) {
    if (gBridge) gBridge->callbacks().invoke("reShow", {});
}

void registerOn(JNIEnv* env, const char* className, const JNINativeMethod& method) {
    jclass cls = env->FindClass(className);
    if (env->ExceptionCheck() || cls == nullptr) {
        env->ExceptionClear();
        return;
    }
    env->RegisterNatives(cls, &method, 1);
    if (env->ExceptionCheck()) env->ExceptionClear();
    gBridge->rememberClass(env, className);
    env->DeleteLocalRef(cls);
}

}  // namespace

JniHostBridge* jniBridge() {
    return gBridge.get();
}

}  // namespace host

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    host::gBridge = std::make_unique<host::JniHostBridge>(vm);
    static const JNINativeMethod kOnResp{const_cast<char*>("onResp"),
                                         const_cast<char*>("(Ljava/lang/String;)V"),
                                         reinterpret_cast<void*>(&host::onResp)};
    static const JNINativeMethod kReShow{const_cast<char*>("reShow"), const_cast<char*>("()V"),
                                         reinterpret_cast<void*>(&host::reShow)};
    host::registerOn(env, TAVLON_NATIVE_BRIDGE_CLASS, kOnResp);
    host::registerOn(env, TAVLON_HOST_ACTIVITY_CLASS, kReShow);
    return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) {
    host::gBridge.reset();
}
