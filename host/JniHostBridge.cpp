/*
 * Carries calls between native code and a JVM in both directions. Outward, callStatic checks the
 * arguments, obtains a JNIEnv for the current thread, finds the class and method, converts the
 * arguments and turns a Java exception into a status. Inward, bindNative ties a Java native method
 * to one of a fixed set of entry functions; when Java calls it, the function's slot leads through
 * a process-wide table to a name, and dispatch runs the callback registered under it. The table
 * and the bridge have separate mutexes, and callbacks run with neither held.
 */
#include "host/JniHostBridge.h"

#include <array>
#include <vector>

#include "host/JniSignature.h"
#include "platform/core/Log.h"

namespace host {

using platform::HostCallStatus;

namespace {

// Limits how many different method names the process can bind; beyond it bindNative returns false.
constexpr std::size_t kNativeSlots = 8;

// The JVM calls native methods as plain functions without a user pointer, so the bridge that
// bound them and the name behind each entry point are kept for the whole process.
struct NativeTable {
    // Guards both fields below.
    std::mutex mutex;
    // The bridge that bound last serves all slots; null before the first binding and after that
    // bridge is destroyed.
    JniHostBridge* bridge = nullptr;
    // An empty name marks a free slot. Slots fill from the front and keep their names even after
    // the bridge is gone.
    std::array<std::string, kNativeSlots> names;
};

NativeTable& nativeTable() {
    static NativeTable table;
    return table;
}

void dispatchSlot(std::size_t slot, std::span<const std::string> args) {
    NativeTable& table = nativeTable();
    // Both values are copied and the lock is released before dispatch, so a callback may itself
    // call bindNative, which takes this mutex.
    std::unique_lock lock(table.mutex);
    JniHostBridge* bridge = table.bridge;
    const std::string name = table.names[slot];
    lock.unlock();
    if (bridge && !name.empty()) bridge->dispatch(name, args);
}

// Each instantiation has its own address with the slot number built in, so stringEntry<0> and
// stringEntry<1> can lead to different callbacks. A null Java string reaches the callback as an
// empty one.
template <std::size_t Slot>
void JNICALL stringEntry(JNIEnv* env, jobject, jstring text) {
    const std::string arg = fromJavaString(env, text);
    dispatchSlot(Slot, std::span<const std::string>(&arg, 1));
}

template <std::size_t Slot>
void JNICALL plainEntry(JNIEnv*, jobject) {
    dispatchSlot(Slot, {});
}

// Expands to one address per slot: element i is stringEntry<i>, so the index bindNative chooses is
// the slot that the function later passes to dispatchSlot.
template <std::size_t... Slots>
std::array<void*, kNativeSlots> stringEntries(std::index_sequence<Slots...>) {
    return {reinterpret_cast<void*>(&stringEntry<Slots>)...};
}
template <std::size_t... Slots>
std::array<void*, kNativeSlots> plainEntries(std::index_sequence<Slots...>) {
    return {reinterpret_cast<void*>(&plainEntry<Slots>)...};
}

// Expects a code point up to 10FFFF that is not a surrogate. For example, U+20AC takes the
// three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The high bits of the first byte give the sequence length; 0 means a byte that cannot
        // start a character, such as a stray continuation byte.
        std::size_t len = b < 0x80         ? 1
                          : (b >> 5) == 6  ? 2
                          : (b >> 4) == 14 ? 3
                          : (b >> 3) == 30 ? 4
                                           : 0;
        char32_t c = 0xFFFD;
        // A bad first byte, or a sequence cut off by the end of the text, uses up one byte and
        // yields one U+FFFD.
        if (len == 0 || i + len > text.size()) {
            len = 1;
        } else {
            c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
            for (std::size_t k = 1; k < len; ++k) {
                const auto cont = static_cast<unsigned char>(text[i + k]);
                // Only the bytes before the offending one are consumed, so it gets its own turn:
                // E2 82 41 gives U+FFFD and then "A".
                if ((cont & 0xC0) != 0x80) {
                    c = 0xFFFD;
                    len = k;
                    break;
                }
                c = (c << 6) | (cont & 0x3F);
            }
            // Four bytes can encode values past the Unicode range, and three can encode a
            // surrogate; neither may reach the UTF-16 output.
            if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        }
        i += len;
        if (c >= 0x10000) {
            // Splits the value into a surrogate pair: U+1F600 leaves F600, whose upper bits 3D
            // give D83D and whose lower ten bits 200 give DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string javaClassPath(std::string_view className) {
    // Both spellings are accepted: "org.tavlon.HostActivity" and "org/tavlon/HostActivity".
    std::string path(className);
    for (char& c : path) {
        if (c == '.') c = '/';
    }
    return path;
}

// Clears a pending Java exception; true if there was one.
bool clearException(JNIEnv* env) {
    // JNI permits only a handful of calls while an exception is pending, so it must be cleared
    // before carrying on.
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// The JNIEnv of this thread, attaching it to the JVM for the lifetime of the guard if needed.
class AttachedEnv {
  public:
    // A thread that the JVM already knows is used as it is and stays attached afterwards, since
    // Java code may be running further up its stack. get() is null when there is no VM or no
    // environment could be obtained.
    explicit AttachedEnv(JavaVM* vm) : vm_(vm) {
        if (!vm_) return;
        void* env = nullptr;
        const jint state = vm_->GetEnv(&env, JNI_VERSION_1_6);
        if (state == JNI_OK) {
            env_ = static_cast<JNIEnv*>(env);
        } else if (state == JNI_EDETACHED &&
                   vm_->AttachCurrentThread(reinterpret_cast<void**>(&env_), nullptr) == JNI_OK) {
            attached_ = true;
        }
    }
    ~AttachedEnv() {
        if (attached_) vm_->DetachCurrentThread();
    }
    AttachedEnv(const AttachedEnv&) = delete;
    AttachedEnv& operator=(const AttachedEnv&) = delete;
    JNIEnv* get() const { return env_; }

  private:
    JavaVM* vm_;
    JNIEnv* env_ = nullptr;
    bool attached_ = false;
};

}  // namespace

// The result is a local reference, so it belongs to the JNI frame current at the call; callStatic
// pushes a frame that frees it.
jstring toJavaString(JNIEnv* env, std::string_view utf8) {
    const std::u16string text = utf8ToUtf16(utf8);
    static_assert(sizeof(jchar) == sizeof(char16_t));
    jstring result = env->NewString(reinterpret_cast<const jchar*>(text.data()),
                                    static_cast<jsize>(text.size()));
    if (clearException(env)) return nullptr;
    return result;
}

std::string fromJavaString(JNIEnv* env, jstring text) {
    if (!text) return {};
    const jsize length = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    // A null here means the JVM could not supply the characters; the caller gets an empty string,
    // as for a null reference.
    if (!chars) {
        clearException(env);
        return {};
    }
    std::string out;
    for (jsize i = 0; i < length; ++i) {
        char32_t c = chars[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && chars[i + 1] >= 0xDC00 &&
            chars[i + 1] <= 0xDFFF) {
            // Reverses the split in utf8ToUtf16: D83D DE00 gives 10000 + F400 + 200 = 1F600, in
            // hexadecimal.
            c = 0x10000 + ((c - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // a lone surrogate
        }
        appendUtf8(out, c);
    }
    env->ReleaseStringChars(text, chars);
    return out;
}

JniHostBridge::JniHostBridge(JavaVM* vm) : vm_(vm) {}

JniHostBridge::~JniHostBridge() {
    {
        NativeTable& table = nativeTable();
        std::lock_guard lock(table.mutex);
        // A bridge that was not the last to bind must leave the other's pointer alone. Java keeps
        // the entry functions it was given, and they do nothing while the pointer is null.
        if (table.bridge == this) table.bridge = nullptr;
    }
    // Global references can be deleted only through a JNIEnv, so the destroying thread is attached
    // if necessary.
    AttachedEnv env(vm_);
    if (!env.get()) return;
    for (auto& [name, cls] : classes_) env.get()->DeleteGlobalRef(cls);
}

// Independent of bindNative: the name is looked up on each call from Java, so a callback may be
// registered after the binding, or replaced later.
void JniHostBridge::registerNative(std::string_view name, NativeCallback callback) {
    std::lock_guard lock(mutex_);
    callbacks_.insert_or_assign(std::string(name), std::move(callback));
}

void JniHostBridge::dispatch(std::string_view name, std::span<const std::string> args) {
    NativeCallback callback;
    {
        std::lock_guard lock(mutex_);
        const auto it = callbacks_.find(name);
        if (it == callbacks_.end()) {
            platform::logWarning("host", "no native callback registered for ", name);
            return;
        }
        // Copied so that it runs unlocked; registerNative and callStatic take mutex_ too and may
        // be called from inside the callback.
        callback = it->second;
    }
    if (callback) callback(args);
}

jclass JniHostBridge::findClass(JNIEnv* env, const std::string& path) {
    {
        std::lock_guard lock(mutex_);
        if (const auto it = classes_.find(path); it != classes_.end()) return it->second;
    }
    jclass local = env->FindClass(path.c_str());
    // A failed lookup is not cached, so a later attempt from a thread that can see the class may
    // still succeed.
    if (clearException(env) || !local) return nullptr;
    // A local reference would end with the current native call or thread attachment, and other
    // threads could not use it.
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    if (!global) return nullptr;
    std::lock_guard lock(mutex_);
    const auto [it, added] = classes_.emplace(path, global);
    // The lookup ran without the lock, so another thread may have cached the class first; its
    // reference is kept and this one dropped.
    if (!added) env->DeleteGlobalRef(global);
    return it->second;
}

bool JniHostBridge::preloadClass(JNIEnv* env, std::string_view className) {
    return env && findClass(env, javaClassPath(className)) != nullptr;
}

HostCallStatus JniHostBridge::callStatic(std::string_view className, std::string_view method,
                                         std::string_view signature,
                                         std::span<const platform::HostArg> args) {
    // JNI does not check arguments against the method it calls, so a mismatch has to be stopped
    // here.
    const auto parsed = parseJavaSignature(signature);
    if (!parsed || !argumentsFit(*parsed, args)) {
        platform::logWarning("host", "arguments do not fit ", method, signature);
        return HostCallStatus::Failed;
    }
    AttachedEnv attached(vm_);
    JNIEnv* env = attached.get();
    if (!env) return HostCallStatus::Failed;
    const jclass cls = findClass(env, javaClassPath(className));
    if (!cls) return HostCallStatus::NotFound;
    const std::string name(method);
    const std::string sig(signature);
    const jmethodID id = env->GetStaticMethodID(cls, name.c_str(), sig.c_str());
    if (clearException(env) || !id) return HostCallStatus::NotFound;

    // The frame frees the strings made below and any object the method returns, which could
    // otherwise pile up during a long native call.
    if (env->PushLocalFrame(static_cast<jint>(args.size()) + 4) != 0) {
        clearException(env);
        return HostCallStatus::Failed;
    }
    std::vector<jvalue> values(args.size());
    bool ok = true;
    for (std::size_t i = 0; i < args.size() && ok; ++i) {
        // jvalue is a union, so the member written must match the type in the signature. Long and
        // Boolean both come from an int: widened for the one, non-zero as true for the other.
        switch (parsed->params[i]) {
            case JavaType::String:
                values[i].l = toJavaString(env, std::get<std::string>(args[i]));
                ok = values[i].l != nullptr;
                break;
            case JavaType::Int:
                values[i].i = std::get<int>(args[i]);
                break;
            case JavaType::Long:
                values[i].j = std::get<int>(args[i]);
                break;
            case JavaType::Boolean:
                values[i].z = std::get<int>(args[i]) != 0 ? JNI_TRUE : JNI_FALSE;
                break;
            case JavaType::Void:
                ok = false;
                break;
        }
    }
    if (ok) {
        // JNI has a separate call function for each kind of result. The value itself is dropped,
        // because the caller gets only a status.
        switch (parsed->result) {
            case JavaType::Void:
                env->CallStaticVoidMethodA(cls, id, values.data());
                break;
            case JavaType::Boolean:
                env->CallStaticBooleanMethodA(cls, id, values.data());
                break;
            case JavaType::Int:
                env->CallStaticIntMethodA(cls, id, values.data());
                break;
            case JavaType::Long:
                env->CallStaticLongMethodA(cls, id, values.data());
                break;
            case JavaType::String:
                env->CallStaticObjectMethodA(cls, id, values.data());
                break;
        }
        // A Java exception must not fly on into unrelated calls.
        if (clearException(env)) {
            platform::logWarning("host", "host method ", method, " threw");
            ok = false;
        }
    }
    // Must match the push above, which is why failures in between set ok instead of returning.
    env->PopLocalFrame(nullptr);
    return ok ? HostCallStatus::Ok : HostCallStatus::Failed;
}

bool JniHostBridge::bindNative(JNIEnv* env, std::string_view className, std::string_view name,
                               std::string_view signature) {
    static const auto kString = stringEntries(std::make_index_sequence<kNativeSlots>{});
    static const auto kPlain = plainEntries(std::make_index_sequence<kNativeSlots>{});
    const bool takesString = signature == "(Ljava/lang/String;)V";
    if (!env || (!takesString && signature != "()V")) return false;
    const jclass cls = findClass(env, javaClassPath(className));
    if (!cls) return false;

    NativeTable& table = nativeTable();
    // Held until the name is stored, so two threads cannot take the same slot, and a Java call
    // arriving right after RegisterNatives waits in dispatchSlot until the entry is complete.
    std::lock_guard lock(table.mutex);
    std::size_t slot = kNativeSlots;
    for (std::size_t i = 0; i < kNativeSlots && slot == kNativeSlots; ++i) {
        // A name bound before gets its old slot again, even for another class. As slots fill from
        // the front, an existing match is met before the first empty slot.
        if (table.names[i] == name || table.names[i].empty()) slot = i;
    }
    if (slot == kNativeSlots) return false;
    const std::string methodName(name);
    const std::string sig(signature);
    JNINativeMethod method{const_cast<char*>(methodName.c_str()), const_cast<char*>(sig.c_str()),
                           takesString ? kString[slot] : kPlain[slot]};
    if (env->RegisterNatives(cls, &method, 1) != 0) {
        clearException(env);
        return false;
    }
    // Recorded only after success, so a failed binding does not use up a free slot.
    table.names[slot] = methodName;
    table.bridge = this;
    return true;
}

}  // namespace host
