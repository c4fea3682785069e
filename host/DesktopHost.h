#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/NativeCallbacks.h"
#include "platform/HostBridge.h"

namespace host {

struct DesktopHostConfig {
    // Calls to any other class answer "not found", as they would on a phone.
    std::string hostActivityClass = "org/tavlon/host/HostActivity";
    // The development sign-in service: GET base + authorizePath?appid=...&nickname=... answers
    // {"code": "..."}, a one-time authorisation code for that nickname.
    std::string signInBaseUrl;
    std::string authorizePath = "/dev/authorize";
    std::string appId;
    std::string nickname = "棋友";
    std::string
        caFile;  // certificate to trust for the sign-in service (self-signed in development)
    int signInDeadlineSeconds = 15;  // the whole exchange with the sign-in service
    std::string ratePageUrl;
    // How the desktop shows a page and copies text; defaults open with xdg-open and only log.
    std::function<void(std::string_view url)> openUrl;
    std::function<void(std::string_view text)> copyToClipboard;
    // Tells the user what a call did that leaves nothing else on screen (a toast).
    std::function<void(std::string_view message)> notify;
    std::function<void()> onExit;  // ends the app's frame loop
    std::function<void(std::string_view line)> log;
};

// The desktop's stand-in for the phone's host activity: sign-in through the development
// sign-in service (the code comes back through the "onResp" callback, on the host's own
// thread, as on a phone; an empty code when there is none to give), sharing by putting the
// text and link on the clipboard (and saying so), rating by opening a page, exit.
class DesktopHost final : public platform::HostBridge {
  public:
    // What the user is told after a share.
    static constexpr const char* kSharedToClipboard = "分享内容和链接已复制到剪贴板";

    explicit DesktopHost(DesktopHostConfig config);
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    platform::HostCallStatus callStatic(std::string_view className, std::string_view method,
                                        std::string_view signature,
                                        std::span<const platform::HostArg> args) override;
    void registerNative(std::string_view name, NativeCallback callback) override {
        callbacks_.set(name, std::move(callback));
    }

  private:
    void startSignIn();
    void signIn();
    std::optional<std::string> fetchCode();
    void log(std::string_view line) const;

    DesktopHostConfig config_;
    NativeCallbacks callbacks_;
    std::mutex workersMutex_;
    std::vector<std::jthread> workers_;
};

// Launches a program with arguments, without a shell (so no text becomes a command).
bool spawnDetached(const std::vector<std::string>& argv);

}  // namespace host
