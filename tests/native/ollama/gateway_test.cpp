#include "ollama/gateway.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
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
                                           const ChatOptions& options,
                                           std::stop_token cancel = {}) const {
        return Gateway(settings).chat(endpoint, model, messages, options, std::move(cancel));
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
// finishes, at once, and later requests fail at once.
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

std::int64_t epoch_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The server's log of requests once it holds `count` of them (or a generous
// time has passed).
nlohmann::json requests_once(const FakeOllama& server, std::size_t count) {
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    auto log = server.requests();
    while (log.size() < count && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(10ms);
        log = server.requests();
    }
    return log;
}

// When the server saw the client of its `index`th request go away, in
// milliseconds since the epoch; nullopt when it has not (within a generous time).
std::optional<std::int64_t> gone_at(const FakeOllama& server, std::size_t index) {
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        const auto log = server.requests();
        if (log.size() > index && log[index].contains("goneAt")) {
            return log[index]["goneAt"].get<std::int64_t>();
        }
        if (std::chrono::steady_clock::now() > give_up) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(5ms);
    }
}

constexpr const char* kStopped = "The request to Ollama was stopped.";

// The page's stop ends a chat the model is still thinking about (it sends
// nothing meanwhile) at once: the connection closes, the server sees it.
TEST_F(GatewayTest, AStopEndsAChatAtOnceAndTheServerSeesTheClientGo) {
    FakeOllama server("hang");
    settings.chat_limit = 30s;
    std::stop_source cancel;
    auto answer = std::async(std::launch::async, [&] {
        return chat(server.endpoint(), "m", greeting(), ChatOptions{}, cancel.get_token());
    });
    ASSERT_EQ(requests_once(server, 1).size(), 1u);
    const auto stopped_at = epoch_ms();
    cancel.request_stop();
    ASSERT_EQ(answer.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(error_of(answer.get()), kStopped);
    const auto gone = gone_at(server, 0);
    ASSERT_TRUE(gone) << "the server never saw the client go";
    EXPECT_LT(*gone - stopped_at, 200)
        << "the connection closed " << *gone - stopped_at << " ms after the stop";
}

TEST_F(GatewayTest, AStopEndsOneOfThreeChatsAndTheOthersAnswer) {
    FakeOllama server("slow", "--delay-ms 1500");
    settings.chat_limit = 30s;
    std::vector<std::stop_source> cancels(3);
    std::vector<std::future<Result<std::string>>> answers;
    for (int i = 0; i < 3; ++i) {
        answers.push_back(std::async(std::launch::async, [&, i] {
            return chat(server.endpoint(), "m",
                        {{.role = "user", .content = "chat " + std::to_string(i)}}, ChatOptions{},
                        cancels[i].get_token());
        }));
    }
    ASSERT_EQ(requests_once(server, 3).size(), 3u);
    cancels[1].request_stop();
    EXPECT_EQ(answers[1].wait_for(1s), std::future_status::ready);
    EXPECT_EQ(error_of(answers[1].get()), kStopped);
    EXPECT_EQ(answers[0].get().value_or("failed"), "Echo: chat 0");
    EXPECT_EQ(answers[2].get().value_or("failed"), "Echo: chat 2");
    std::size_t gone = 0;
    for (const auto& request : server.requests()) gone += request.contains("goneAt") ? 1 : 0;
    EXPECT_EQ(gone, 1u);
}

// A stopped download keeps what the server sent; the next pull of the model
// goes on from there, and its first line says so.
TEST_F(GatewayTest, AStoppedDownloadGoesOnFromTheServersOffset) {
    FakeOllama server("pull-resume", "--interval-ms 40");
    std::stop_source cancel;
    std::mutex mutex;
    std::vector<PullProgress> first;
    auto download = std::async(std::launch::async, [&] {
        return Gateway(settings).pull(
            server.endpoint(), "llama3.2:3b",
            [&](const PullProgress& step) {
                const std::lock_guard lock(mutex);
                first.push_back(step);
            },
            cancel.get_token());
    });
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < give_up) {
        const std::lock_guard lock(mutex);
        if (first.size() >= 6) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto stopped_at = epoch_ms();
    cancel.request_stop();
    ASSERT_EQ(download.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(error_of(download.get()), kStopped);
    const auto gone = gone_at(server, 0);
    ASSERT_TRUE(gone);
    EXPECT_LT(*gone - stopped_at, 200);

    std::uint64_t reached = 0;  // of the first layer, before the stop
    for (const auto& step : first) {
        if (step.digest == "sha256:aaaa1111aaaa") reached = std::max(reached, *step.completed);
    }
    ASSERT_GT(reached, 0u);
    const auto again = pull_from(server.endpoint());
    ASSERT_TRUE(again.status) << again.status.error();
    const auto resumed = std::ranges::find(
        again.events, std::optional<std::string>("sha256:aaaa1111aaaa"), &PullProgress::digest);
    ASSERT_NE(resumed, again.events.end());
    EXPECT_GT(*resumed->completed, reached) << "the second pull started over";
    EXPECT_EQ(again.events.back().status, "success");
}

TEST_F(GatewayTest, ReadsWhatTheServerSaysAboutItself) {
    FakeOllama server("normal");
    const Gateway gateway(settings);
    EXPECT_EQ(gateway.version(server.endpoint()).value_or(nullptr),
              nlohmann::json({{"version", "0.12.6"}}));
    const auto shown = gateway.show(server.endpoint(), "llama3.2:3b");
    ASSERT_TRUE(shown) << shown.error();
    EXPECT_EQ(shown->at("model_info").at("llama.context_length"), 131072);
    EXPECT_EQ(nlohmann::json::parse(server.requests().at(1).at("body").get<std::string>()),
              nlohmann::json({{"model", "llama3.2:3b"}}));
    EXPECT_EQ(error_of(gateway.show(server.endpoint(), "absent:1b")),
              "Ollama error 404 Not Found: model 'absent:1b' not found");
    EXPECT_EQ(gateway.running(server.endpoint()).value_or(nullptr),
              nlohmann::json({{"models", nlohmann::json::array()}}));
}

// Odd answers about the server are passed on for the page to read as
// unknown; huge and hanging ones end within the gateway's limits.
TEST_F(GatewayTest, BoundsWhatTheServerSaysAboutItself) {
    {
        FakeOllama server("health-odd");
        EXPECT_EQ(Gateway(settings).version(server.endpoint()).value_or(nullptr),
                  nlohmann::json({{"version", 12}}));
    }
    {
        FakeOllama server("health-huge");
        EXPECT_EQ(error_of(Gateway(settings).running(server.endpoint())),
                  "Ollama request failed: the answer is larger than 2 MiB.");
    }
    FakeOllama server("health-hang");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(error_of(Gateway(settings).show(server.endpoint(), "llama3.2:3b")),
              "Ollama did not answer in time.");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

}  // namespace
}  // namespace nivra::ollama
