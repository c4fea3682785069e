#pragma once

// Test support: a real HTTP(S) server on a free loopback port, a pump loop for the shared
// client, and a throwaway self-signed certificate. Header-only; link PkgConfig::HTTPLIB.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <httplib.h>

#include "platform/http/HttpClient.h"

namespace tavlon_test {

class LocalServer {
  public:
    LocalServer() : server_(std::make_unique<httplib::Server>()), scheme_("http") {}
    LocalServer(const std::string& certFile, const std::string& keyFile)
        : server_(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())),
          scheme_("https") {}
    ~LocalServer() { stop(); }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    httplib::Server& routes() { return *server_; }

    bool start() {
        server_->set_keep_alive_timeout(1);
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return false;
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return server_->is_running();
    }

    void stop() {
        stopping_ = true;
        if (thread_.joinable()) {
            server_->stop();
            thread_.join();
        }
    }

    // For slow handlers: waits up to `limit`, but returns at once when the server stops, so
    // a test never waits for a sleeping handler at its end.
    void sleepUnlessStopping(std::chrono::milliseconds limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    int port() const { return port_; }
    std::string base() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return base() + path; }

  private:
    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    int port_ = -1;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
};

// Pumps the shared client until `done` holds or `limit` passes; true when it held.
inline bool pumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        platform::HttpClient::dispatchCompleted();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Pumps for a while regardless, to show that something does *not* happen.
inline void pumpFor(std::chrono::milliseconds span) {
    const auto deadline = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < deadline) {
        platform::HttpClient::dispatchCompleted();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// A self-signed certificate for 127.0.0.1 made by the openssl tool in a fresh temporary
// folder, removed again with the object. Empty when the tool is missing.
class TestCertificate {
  public:
    static std::optional<TestCertificate> make() {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "tavlon-cert-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return std::nullopt;
        TestCertificate made(pattern);
        const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -keyout '" +
                                    made.key() + "' -out '" + made.cert() +
                                    "' -days 2 -subj /CN=localhost -addext "
                                    "'subjectAltName=DNS:localhost,IP:127.0.0.1' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 || !fs::exists(made.cert())) return std::nullopt;
        return made;
    }

    TestCertificate(TestCertificate&& other) noexcept : dir_(std::move(other.dir_)) {
        other.dir_.clear();
    }
    TestCertificate& operator=(TestCertificate&&) = delete;
    ~TestCertificate() {
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }

    std::string cert() const { return dir_ + "/cert.pem"; }
    std::string key() const { return dir_ + "/key.pem"; }

  private:
    explicit TestCertificate(std::string dir) : dir_(std::move(dir)) {}
    std::string dir_;
};

}  // namespace tavlon_test
