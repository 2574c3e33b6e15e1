#include "ollama/gateway.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

#include "fake_ollama.hpp"
#include "ollama/settings.hpp"

namespace nivra::ollama {
namespace {

using namespace std::chrono_literals;

constexpr const char* kNotRunning =
    "Ollama is not running on this computer. Start the Ollama app and try again.";

// Short limits so that a hanging server costs a fraction of a second. Each
// call goes to a gateway made with the settings as they stand.
class GatewayTest : public ::testing::Test {
  protected:
    GatewayTest() {
        settings.connect_limit = 400ms;
        settings.models_limit = 600ms;
        settings.chat_limit = 600ms;
    }

    [[nodiscard]] Result<std::vector<InstalledModel>> models(std::string_view endpoint) const {
        return Gateway(settings).models(endpoint);
    }
    [[nodiscard]] Result<std::string> chat(std::string_view endpoint, std::string_view model,
                                           const std::vector<ChatMessage>& messages,
                                           const ChatOptions& options) const {
        return Gateway(settings).chat(endpoint, model, messages, options);
    }
    [[nodiscard]] Status pull(std::string_view endpoint, std::string_view model,
                              const std::function<void(const PullProgress&)>& on_progress) const {
        return Gateway(settings).pull(endpoint, model, on_progress);
    }

    struct PullRun {
        Status status;
        std::vector<PullProgress> events;
    };

    PullRun pull_from(const std::string& endpoint, const std::string& model = "llama3.2:3b") {
        PullRun run;
        run.status =
            pull(endpoint, model, [&](const PullProgress& step) { run.events.push_back(step); });
        return run;
    }

    GatewaySettings settings;
};

template <class T>
std::string error_of(const Result<T>& result) {
    return result ? std::string("(succeeded)") : result.error();
}

std::vector<ChatMessage> greeting() {
    return {{.role = "system", .content = "Be brief."}, {.role = "user", .content = "Hello"}};
}

TEST_F(GatewayTest, ListsInstalledModels) {
    FakeOllama server("normal");
    const auto installed = models(server.endpoint() + "/");
    ASSERT_TRUE(installed) << installed.error();
    ASSERT_EQ(installed->size(), 2u);
    EXPECT_EQ((*installed)[0].name, "llama3.2:3b");
    EXPECT_EQ((*installed)[0].size, 2019393189u);
    EXPECT_EQ((*installed)[1].name, "qwen2.5:7b");
    EXPECT_EQ(server.requests().at(0).at("path"), "/api/tags");
}

TEST_F(GatewayTest, ReadsOddModelListsAsFarAsTheyGo) {
    for (const char* scenario : {"tags-no-models", "tags-null", "server-error-json"}) {
        FakeOllama server(scenario);
        const auto installed = models(server.endpoint());
        ASSERT_TRUE(installed) << scenario << ": " << installed.error();
        EXPECT_TRUE(installed->empty()) << scenario;
    }
    FakeOllama server("tags-odd");
    const auto installed = models(server.endpoint());
    ASSERT_TRUE(installed) << installed.error();
    ASSERT_EQ(installed->size(), 4u);
    EXPECT_EQ((*installed)[0].name, "no-size:latest");
    EXPECT_EQ((*installed)[0].size, 0u);
    EXPECT_EQ((*installed)[1].size, 0u);  // negative
    EXPECT_EQ((*installed)[2].name, "");  // numeric name
    EXPECT_EQ((*installed)[2].size, 0u);  // fractional size
}

TEST_F(GatewayTest, BuildsTheChatRequestWithDefaults) {
    FakeOllama server("normal");
    const auto answer = chat(server.endpoint(), "llama3.2:3b", greeting(), ChatOptions{});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, "Echo: Hello");

    const auto request = server.requests().at(0);
    EXPECT_EQ(request.at("method"), "POST");
    EXPECT_EQ(request.at("path"), "/api/chat");
    EXPECT_EQ(request.at("headers").at("content-type"), "application/json");
    const auto body = nlohmann::json::parse(request.at("body").get<std::string>());
    EXPECT_EQ(body, nlohmann::json::parse(R"({
        "model": "llama3.2:3b",
        "messages": [{"role": "system", "content": "Be brief."}, {"role": "user", "content": "Hello"}],
        "stream": false,
        "options": {"temperature": 0.4, "num_predict": 900}
    })"));
}

TEST_F(GatewayTest, PassesEveryGivenChatOption) {
    FakeOllama server("normal");
    const auto schema = nlohmann::json::parse(R"({"type": "object", "required": ["reflection"]})");
    const ChatOptions options{
        .temperature = 0.35, .max_tokens = 1000, .context_tokens = 8192, .json_schema = schema};
    ASSERT_TRUE(chat(server.endpoint(), "qwen2.5:7b", greeting(), options));
    const auto body = nlohmann::json::parse(server.requests().at(0).at("body").get<std::string>());
    EXPECT_EQ(
        body.at("options"),
        nlohmann::json::parse(R"({"temperature": 0.35, "num_predict": 1000, "num_ctx": 8192})"));
    EXPECT_EQ(body.at("format"), schema);
}

TEST_F(GatewayTest, SendsALongDialogWholeAndUnchanged) {
    FakeOllama server("normal");
    std::string long_text;
    for (int i = 0; long_text.size() < 300'000; ++i) {
        long_text += "Сообщение " + std::to_string(i) + ": \"quoted\" 🙂\n";
    }
    const auto answer =
        chat(server.endpoint(), "m", {{.role = "user", .content = long_text}}, ChatOptions{});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, "Echo: " + long_text);
}

TEST_F(GatewayTest, ExplainsChatFailures) {
    struct Case {
        const char* scenario;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"not-found",
         "The model \"llama3.2\" is not installed in Ollama. Download it in Nivra → Privacy. "
         "(model 'llama3.2' not found)"},
        {"not-found-bare",
         "The model \"llama3.2\" is not installed in Ollama. Download it in Nivra → Privacy. "
         "(unknown error)"},
        {"server-error-json",
         "Ollama error 500 Internal Server Error: llama runner process has terminated: signal: "
         "killed"},
        {"server-error-text",
         "Unexpected answer from Ollama: parse error at line 1, column 1: syntax error while "
         "parsing value - invalid literal"},
        {"hang", "Ollama did not answer in time."},
    };
    for (const auto& [scenario, expected] : cases) {
        FakeOllama server(scenario);
        EXPECT_EQ(error_of(chat(server.endpoint(), "llama3.2", greeting(), ChatOptions{})),
                  expected)
            << scenario;
    }
}

TEST_F(GatewayTest, BrokenAnswersEndInTheUsersWords) {
    struct Case {
        const char* scenario;
        std::string prefix;
    };
    const std::vector<Case> cases{
        {"not-json", "Unexpected answer from Ollama: parse error at line 1, column 1"},
        {"invalid-utf8", "Unexpected answer from Ollama: parse error at line 1"},
        {"close-early", "Ollama request failed: transfer closed with"},
        {"empty-reply", "Ollama request failed: "},
        {"hang", "Ollama did not answer in time."},
    };
    for (const auto& [scenario, prefix] : cases) {
        FakeOllama server(scenario);
        const auto listed = error_of(models(server.endpoint()));
        const auto chatted = error_of(chat(server.endpoint(), "m", greeting(), ChatOptions{}));
        EXPECT_TRUE(listed.starts_with(prefix)) << scenario << ": " << listed;
        EXPECT_TRUE(chatted.starts_with(prefix)) << scenario << ": " << chatted;
    }
}

TEST_F(GatewayTest, RefusesAnAnswerBeyondTheSizeLimit) {
    settings.max_answer_bytes = 200;
    FakeOllama server("normal");
    EXPECT_EQ(error_of(models(server.endpoint())),
              "Ollama request failed: the answer is larger than 200 bytes.");
}

TEST_F(GatewayTest, StreamsDownloadProgressInOrder) {
    FakeOllama server("normal");
    const auto run = pull_from(server.endpoint(), "llama3.2:3b");
    ASSERT_TRUE(run.status) << run.status.error();
    ASSERT_EQ(run.events.size(), 7u);
    EXPECT_EQ(run.events[0].status, "pulling manifest");
    EXPECT_EQ(run.events[0].completed, std::nullopt);
    EXPECT_EQ(run.events[2].completed, 2142590208u);
    EXPECT_EQ(run.events[2].total, 2142590208u);
    EXPECT_EQ(run.events[6].status, "success");
    for (const auto& event : run.events) EXPECT_EQ(event.model, "llama3.2:3b");
    const auto body = nlohmann::json::parse(server.requests().at(0).at("body").get<std::string>());
    EXPECT_EQ(body, nlohmann::json::parse(R"({"model": "llama3.2:3b", "stream": true})"));
}

TEST_F(GatewayTest, SplitsTheDownloadStreamIntoLinesWhateverTheChunks) {
    FakeOllama server("pull-split");
    const auto run = pull_from(server.endpoint());
    ASSERT_TRUE(run.status) << run.status.error();
    std::vector<std::string> statuses;
    for (const auto& event : run.events) statuses.push_back(event.status);
    // The blank line and the broken one are skipped; the unfinished last line is dropped.
    EXPECT_EQ(statuses, (std::vector<std::string>{"pulling manifest", "pulling abc", "pulling abc",
                                                  "success"}));
    EXPECT_EQ(run.events[1].completed, 40u);
    EXPECT_EQ(run.events[2].completed, 100u);
}

TEST_F(GatewayTest, SkipsUnreadableProgressLines) {
    for (const char* scenario : {"pull-huge-line", "invalid-utf8"}) {
        FakeOllama server(scenario);
        const auto run = pull_from(server.endpoint());
        ASSERT_TRUE(run.status) << scenario << ": " << run.status.error();
        ASSERT_EQ(run.events.size(), 2u) << scenario;
        EXPECT_EQ(run.events[0].status, "pulling manifest");
        EXPECT_EQ(run.events[1].status, "success");
    }
}

TEST_F(GatewayTest, ExplainsDownloadFailures) {
    struct Case {
        const char* scenario;
        std::string expected;
        std::size_t events_before;
    };
    const std::vector<Case> cases{
        {"pull-error", "Download failed: pull model manifest: file does not exist", 1},
        {"not-found", "Ollama could not start the download (404 Not Found).", 0},
        {"server-error-text", "Ollama could not start the download (500 Internal Server Error).",
         0},
    };
    for (const auto& [scenario, expected, events_before] : cases) {
        FakeOllama server(scenario);
        const auto run = pull_from(server.endpoint());
        EXPECT_EQ(error_of(run.status), expected) << scenario;
        EXPECT_EQ(run.events.size(), events_before) << scenario;
    }
    FakeOllama server("close-early");
    EXPECT_TRUE(
        error_of(pull_from(server.endpoint()).status).starts_with("Ollama request failed: "));
}

TEST_F(GatewayTest, ADownloadGoesOnWhenDeliveringProgressFails) {
    FakeOllama server("normal");
    int calls = 0;
    const auto status = pull(server.endpoint(), "m", [&](const PullProgress&) {
        ++calls;
        throw std::runtime_error("page gone");
    });
    EXPECT_TRUE(status) << status.error();
    EXPECT_EQ(calls, 7);
}

TEST_F(GatewayTest, NoServerMeansNotRunningAtOnce) {
    const auto endpoint = "http://localhost:" + std::to_string(unused_port());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(error_of(models(endpoint)), kNotRunning);
    EXPECT_EQ(error_of(chat(endpoint, "m", greeting(), ChatOptions{})), kNotRunning);
    EXPECT_EQ(error_of(pull_from(endpoint).status), kNotRunning);
    // Refused at once, not after the connect limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3 * 400ms);
}

TEST_F(GatewayTest, ASilentPortMeansNotRunningAfterTheConnectLimit) {
    const SilentPort silent;
    const auto endpoint = "http://127.0.0.1:" + std::to_string(silent.port());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(error_of(models(endpoint)), kNotRunning);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 400ms);
    EXPECT_EQ(error_of(pull_from(endpoint).status), kNotRunning);
}

TEST_F(GatewayTest, IgnoresProxySettings) {
    FakeOllama server("normal");
    const auto unused = "http://127.0.0.1:" + std::to_string(unused_port());
    for (const char* name : {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy"}) {
        setenv(name, unused.c_str(), 1);
    }
    const auto installed = models(server.endpoint());
    for (const char* name : {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy"}) unsetenv(name);
    EXPECT_TRUE(installed) << installed.error();
}

TEST_F(GatewayTest, RefusesEndpointsBeforeAnyRequest) {
    const std::string remote = "http://192.168.1.5:11434";
    const std::string refused = "Nivra only talks to an Ollama server on this computer.";
    EXPECT_EQ(error_of(models(remote)), refused);
    EXPECT_EQ(error_of(chat(remote, "m", greeting(), ChatOptions{})), refused);
    EXPECT_EQ(error_of(pull_from("https://localhost").status),
              "The Ollama endpoint must use http on this computer.");
}

TEST_F(GatewayTest, RunsSeveralCommandsAtOnce) {
    FakeOllama server("slow", "--delay-ms 300");
    settings.chat_limit = 5s;
    settings.models_limit = 5s;
    const auto ask = [&](const std::string& text) {
        return chat(server.endpoint(), "m", {{.role = "user", .content = text}}, ChatOptions{});
    };
    auto first = std::async(std::launch::async, ask, "one");
    auto second = std::async(std::launch::async, ask, "two");
    auto listed = std::async(std::launch::async, [&] { return models(server.endpoint()); });
    EXPECT_EQ(first.get().value_or("failed"), "Echo: one");
    EXPECT_EQ(second.get().value_or("failed"), "Echo: two");
    EXPECT_TRUE(listed.get());
}

// A download has no time limit; only a stop request ends one that never
// finishes, within about a second, and later requests fail at once.
TEST_F(GatewayTest, AStopRequestEndsADownloadThatNeverFinishes) {
    FakeOllama server("hang");
    std::stop_source stop;
    const Gateway gateway(settings, stop.get_token());
    auto download = std::async(std::launch::async, [&] {
        return gateway.pull(server.endpoint(), "m", [](const PullProgress&) {});
    });
    EXPECT_EQ(download.wait_for(500ms), std::future_status::timeout);
    stop.request_stop();
    ASSERT_EQ(download.wait_for(5s), std::future_status::ready);
    const std::string stopped = "The request to Ollama was stopped because Nivra is closing.";
    EXPECT_EQ(error_of(download.get()), stopped);
    EXPECT_EQ(error_of(gateway.models(server.endpoint())), stopped);
}

}  // namespace
}  // namespace nivra::ollama
