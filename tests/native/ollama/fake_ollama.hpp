#pragma once

#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Runs tools/fake-ollama/server.mjs as a child process on a free loopback
// port for the life of the object.
class FakeOllama {
  public:
    explicit FakeOllama(const std::string& scenario, const std::string& extra_args = "");
    FakeOllama(const FakeOllama&) = delete;
    FakeOllama& operator=(const FakeOllama&) = delete;
    ~FakeOllama();

    [[nodiscard]] std::string endpoint() const {
        return "http://127.0.0.1:" + std::to_string(port_);
    }
    // The requests the server has received, oldest first.
    [[nodiscard]] nlohmann::json requests() const;

  private:
    pid_t pid_ = -1;
    int stdin_fd_ = -1;
    int port_ = 0;
};

// A loopback port on which nothing listens.
[[nodiscard]] int unused_port();

// A loopback port whose connection queue is full, so a connection attempt
// is never answered: what a hung machine looks like to a client.
class SilentPort {
  public:
    SilentPort();
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    ~SilentPort();

    [[nodiscard]] int port() const { return port_; }

  private:
    int listener_ = -1;
    std::vector<int> clients_;
    int port_ = 0;
};
