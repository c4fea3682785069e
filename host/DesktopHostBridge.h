#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/HostBridge.h"

namespace host {

struct DesktopHostConfig {
    // The host class the native side names; calls to any other class are "not found".
    std::string hostClass = "org/tavlon/HostActivity";
    // The development sign-in service (the OAuth stand-in) and the values it checks.
    std::string signInBaseUrl = "https://127.0.0.1:8443";
    std::string appId;
    std::string nickname = "desktop";
    std::string headImageUrl;
    // A certificate file to trust for the sign-in service (it signs its own); empty: the
    // system's trust store only.
    std::string caFile;
    // What "rate the app" opens.
    std::string ratePageUrl = "https://tavlon.example/rate";
    // Desktop actions; each has a sensible default when left empty.
    std::function<void(const std::string& url)> openUrl;
    std::function<void(const std::string& text, const std::string& link, int scene)> share;
    std::function<void()> exit;
};

// The host of the desktop build: the calls the Android activity answers, mapped to desktop
// behaviour. WXLogin obtains an authorisation code from the development sign-in service on a
// worker thread and hands it to "onResp", as the phone's host would from its own thread;
// sharing copies the text and link to the clipboard; rating opens a page; exit ends the loop.
class DesktopHostBridge final : public platform::HostBridge {
  public:
    explicit DesktopHostBridge(DesktopHostConfig config);
    ~DesktopHostBridge() override;
    DesktopHostBridge(const DesktopHostBridge&) = delete;
    DesktopHostBridge& operator=(const DesktopHostBridge&) = delete;

    platform::HostCallStatus callStatic(std::string_view className, std::string_view method,
                                        std::string_view signature,
                                        std::span<const platform::HostArg> args) override;
    void registerNative(std::string_view name, NativeCallback callback) override;

    // Lets the desktop act as the host calling back, e.g. "reShow" when the window returns.
    void callNative(std::string_view name, std::span<const std::string> args);
    // Waits until sign-in requests started so far have finished (for tests and shut-down).
    void waitIdle();

  private:
    void signIn();
    std::string requestCode() const;

    DesktopHostConfig config_;
    std::mutex mutex_;
    std::map<std::string, NativeCallback, std::less<>> callbacks_;
    std::vector<std::thread> workers_;
    std::atomic<bool> stopping_{false};
};

// The query value encoding of a form or URL: unreserved characters stay, the rest is %XX.
std::string urlEncode(std::string_view text);

}  // namespace host
