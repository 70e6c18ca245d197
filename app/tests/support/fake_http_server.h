#pragma once
// A real HTTP server on 127.0.0.1 for tests that must never reach the network: each test
// routes the paths it needs and reads back what arrived.

#include <httplib.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeHttpServer {
public:
    struct Captured {
        std::string method;
        std::string path;
        httplib::Headers headers;
        std::string body;

        bool has(const char* name) const { return headers.find(name) != headers.end(); }
        std::string header(const char* name) const {
            const auto it = headers.find(name);
            return it == headers.end() ? std::string() : it->second;
        }
    };

    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // Requests are recorded before the handler answers, so a client that has its answer
    // finds its request here. Routes are added before start.
    void get(const std::string& path, Handler handler) { server.Get(path, recording(std::move(handler))); }
    void post(const std::string& path, Handler handler) { server.Post(path, recording(std::move(handler))); }

    ~FakeHttpServer() { stop(); }

    int start() {
        port_ = server.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();
        return port_;
    }
    void stop() {
        if (!thread_.joinable()) return;
        server.stop();
        thread_.join();
    }
    int port() const { return port_; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

    std::vector<Captured> captured() const {
        std::lock_guard lock(mutex_);
        return captured_;
    }
    int count(const std::string& path) const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& c : captured_) n += c.path == path;
        return n;
    }

    httplib::Server server;

private:
    Handler recording(Handler handler) {
        return [this, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard lock(mutex_);
                captured_.push_back({request.method, request.path, request.headers, request.body});
            }
            handler(request, response);
        };
    }

    mutable std::mutex mutex_;
    std::vector<Captured> captured_;
    std::thread thread_;
    int port_ = 0;
};
