#include "fake_ollama.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <vector>

extern char** environ;

FakeOllama::FakeOllama(const std::string& scenario, const std::string& extra_args) {
    int to_child[2];
    int from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, to_child[1]);
    posix_spawn_file_actions_addclose(&actions, from_child[0]);

    std::vector<std::string> words{"node", NIVRA_FAKE_OLLAMA, "--scenario", scenario,
                                   "--exit-on-stdin-close"};
    std::istringstream extra(extra_args);
    for (std::string word; extra >> word;) words.push_back(word);
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    const int rc = posix_spawnp(&pid_, "node", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    close(from_child[1]);
    stdin_fd_ = to_child[1];
    if (rc != 0) throw std::runtime_error("cannot start node");

    FILE* out = fdopen(from_child[0], "r");
    char line[256] = {};
    const bool read = fgets(line, sizeof line, out) != nullptr;
    fclose(out);
    const std::string text = read ? line : "";
    const auto colon = text.rfind(':');
    if (!text.starts_with("listening on ") || colon == std::string::npos) {
        throw std::runtime_error("fake Ollama did not start: " + text);
    }
    port_ = std::stoi(text.substr(colon + 1));
}

FakeOllama::~FakeOllama() {
    close(stdin_fd_);
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
}

nlohmann::json FakeOllama::requests() const {
    CURL* curl = curl_easy_init();
    std::string body;
    const std::string url = endpoint() + "/_fake/requests";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) {
            static_cast<std::string*>(user)->append(data, size * count);
            return size * count;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return nlohmann::json::parse(body);
}

int unused_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

SilentPort::SilentPort() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 0) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot open a silent port");
    }
    port_ = ntohs(address.sin_port);
    // Connections nobody accepts fill the queue; later attempts get no answer.
    for (int i = 0; i < 4; ++i) {
        const int client = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
        clients_.push_back(client);
    }
}

SilentPort::~SilentPort() {
    for (const int client : clients_) close(client);
    close(listener_);
}
