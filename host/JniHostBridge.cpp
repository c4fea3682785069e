#include "host/JniHostBridge.h"

#include <cstdio>
#include <string>
#include <vector>

#include "host/JniSignature.h"
#include "host/Utf16.h"

namespace host {
namespace {

// Detaches a native thread from the VM when the thread ends, if we attached it.
struct ThreadAttachment {
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm != nullptr) vm->DetachCurrentThread();
    }
};

thread_local ThreadAttachment tAttachment;

// A Java exception must be cleared before the next JNI call; report whether one was pending.
bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

jstring newJavaString(JNIEnv* env, const std::string& utf8) {
    const std::u16string text = utf8ToUtf16(utf8);
    return env->NewString(reinterpret_cast<const jchar*>(text.data()),
                          static_cast<jsize>(text.size()));
}

}  // namespace

JniHostBridge::~JniHostBridge() {
    JNIEnv* env = currentEnv();
    if (env == nullptr) return;
    for (auto& [name, cls] : classes_) env->DeleteGlobalRef(cls);
}

JNIEnv* JniHostBridge::currentEnv() {
    if (vm_ == nullptr) return nullptr;
    void* env = nullptr;
    const jint state = vm_->GetEnv(&env, JNI_VERSION_1_6);
    if (state == JNI_OK) return static_cast<JNIEnv*>(env);
    if (state != JNI_EDETACHED) return nullptr;
    if (vm_->AttachCurrentThread(&env, nullptr) != JNI_OK) return nullptr;
    tAttachment.vm = vm_;
    return static_cast<JNIEnv*>(env);
}

bool JniHostBridge::rememberClass(JNIEnv* env, std::string_view className) {
    return findClass(env, className) != nullptr;
}

jclass JniHostBridge::findClass(JNIEnv* env, std::string_view className) {
    const std::string name(className);
    {
        std::lock_guard lock(mutex_);
        if (const auto it = classes_.find(name); it != classes_.end()) return it->second;
    }
    jclass local = env->FindClass(name.c_str());
    if (clearException(env) || local == nullptr) return nullptr;
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    std::lock_guard lock(mutex_);
    const auto [it, inserted] = classes_.emplace(name, global);
    if (!inserted) env->DeleteGlobalRef(global);
    return it->second;
}

platform::HostCallStatus JniHostBridge::callStatic(std::string_view className,
                                                   std::string_view method,
                                                   std::string_view signature,
                                                   std::span<const platform::HostArg> args) {
    using platform::HostCallStatus;
    const auto kinds = parseVoidSignature(signature);
    if (!kinds || kinds->size() != args.size()) return HostCallStatus::Failed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool isString = std::holds_alternative<std::string>(args[i]);
        if (isString != ((*kinds)[i] == JniArgKind::String)) return HostCallStatus::Failed;
    }

    JNIEnv* env = currentEnv();
    if (env == nullptr) return HostCallStatus::Failed;
    const jclass cls = findClass(env, className);
    if (cls == nullptr) return HostCallStatus::NotFound;
    const jmethodID id =
        env->GetStaticMethodID(cls, std::string(method).c_str(), std::string(signature).c_str());
    if (clearException(env) || id == nullptr) return HostCallStatus::NotFound;

    std::vector<jvalue> values(args.size());
    std::vector<jobject> locals;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (const auto* text = std::get_if<std::string>(&args[i])) {
            jstring s = newJavaString(env, *text);
            if (clearException(env) || s == nullptr) {
                for (jobject o : locals) env->DeleteLocalRef(o);
                return HostCallStatus::Failed;
            }
            locals.push_back(s);
            values[i].l = s;
        } else {
            values[i].i = std::get<int>(args[i]);
        }
    }
    env->CallStaticVoidMethodA(cls, id, values.data());
    const bool threw = clearException(env);
    for (jobject o : locals) env->DeleteLocalRef(o);
    return threw ? HostCallStatus::Failed : HostCallStatus::Ok;
}

}  // namespace host
