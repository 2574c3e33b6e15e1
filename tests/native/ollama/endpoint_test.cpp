#include "ollama/endpoint.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "url/url_reader.hpp"

namespace nivra::ollama {
namespace {

struct EndpointCase {
    std::string endpoint;
    std::string expected;  // the origin, or the whole error text
};

TEST(LocalOrigin, AcceptsOnlyThisComputerOverHttp) {
    const std::vector<EndpointCase> cases{
        {"  http://LOCALHOST:11434/  ", "http://localhost:11434"},
        {"\u00A0\uFEFF\thttp://localhost:11434\u3000\n", "http://localhost:11434"},
        {"http://127.0.0.1", "http://127.0.0.1"},
        {"http://127.0.0.1:80/", "http://127.0.0.1"},
        {"http://127.0.0.1:11434/api/tags?x=1#top", "http://127.0.0.1:11434"},
        {"http://0.0.0.0:11434", "http://0.0.0.0:11434"},
        {"http://[::1]:11434", "http://[::1]:11434"},
        {"http://[0:0:0:0:0:0:0:1]:11434", "http://[::1]:11434"},
        {"http://127.1:11434", "http://127.0.0.1:11434"},
        {"http://0x7f.0.0.1", "http://127.0.0.1"},
        {"http://2130706433/", "http://127.0.0.1"},
        {"http://%6C%6Fcalhost:11434", "http://localhost:11434"},
        {"http://ｌｏｃａｌｈｏｓｔ:11434", "http://localhost:11434"},
        {"http://user:secret@localhost:11434", "http://localhost:11434"},
        {"HTTP://localhost:011434", "http://localhost:11434"},
        {"https://127.0.0.1:11434", "The Ollama endpoint must use http on this computer."},
        {"localhost:11434", "The Ollama endpoint must use http on this computer."},
        {"ws://localhost:11434", "The Ollama endpoint must use http on this computer."},
        {"http://192.168.1.5:11434", "Nivra only talks to an Ollama server on this computer."},
        {"http://localhost.:11434", "Nivra only talks to an Ollama server on this computer."},
        {"http://127.0.0.2", "Nivra only talks to an Ollama server on this computer."},
        {"http://localhost@example.com", "Nivra only talks to an Ollama server on this computer."},
        {"http://example.com#@localhost", "Nivra only talks to an Ollama server on this computer."},
        {"http://[::ffff:127.0.0.1]", "Nivra only talks to an Ollama server on this computer."},
        {"plain words", "Invalid Ollama endpoint: \"plain words\""},
        {" 127.0.0.1:11434 ", "Invalid Ollama endpoint: \" 127.0.0.1:11434 \""},
        {"", "Invalid Ollama endpoint: \"\""},
        {"http://", "Invalid Ollama endpoint: \"http://\""},
        {"http://localhost:65536", "Invalid Ollama endpoint: \"http://localhost:65536\""},
        {"http://localhost:11434x", "Invalid Ollama endpoint: \"http://localhost:11434x\""},
        {"http://[::1", "Invalid Ollama endpoint: \"http://[::1\""},
        {"http://256.0.0.1", "Invalid Ollama endpoint: \"http://256.0.0.1\""},
        {"http://local host", "Invalid Ollama endpoint: \"http://local host\""},
    };
    for (const auto& [endpoint, expected] : cases) {
        const auto origin = local_origin(endpoint);
        EXPECT_EQ(origin ? *origin : origin.error(), expected) << "endpoint: " << endpoint;
    }
}

// What a browser's URL parser decided, reduced to what the endpoint check uses.
std::string decision_of(const std::optional<url::UrlParts>& url) {
    if (!url) return "invalid";
    if (url->scheme != "http") return "not http";
    if (!url->host || url->host->empty()) return "no host";
    return "http://" + *url->host + (url->port ? ":" + std::to_string(*url->port) : "");
}

// The input, minus what the parser strips, starts with the http scheme.
bool names_http_scheme(std::string input) {
    std::erase_if(input, [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
    const auto start =
        input.find_first_not_of(std::string("\0\1\2\3\4\5\6\7\10\13\14\16\17"
                                            "\20\21\22\23\24\25\26\27\30\31\32"
                                            "\33\34\35\36\37 ",
                                            30));
    if (start == std::string::npos) return false;
    std::string scheme = input.substr(start, 5);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "http:";
}

// With an http base, "http:" not followed by two slashes is relative to that
// base; every other case reads the same with or without the base.
bool independent_of_base(const nlohmann::json& entry) {
    const auto base = entry.value("base", nlohmann::json()).is_string()
                          ? entry.at("base").get<std::string>()
                          : std::string();
    if (!base.starts_with("http:")) return true;
    const auto input = entry.at("input").get<std::string>();
    const auto after = input.substr(input.find(':') + 1);
    return after.size() >= 2 && (after[0] == '/' || after[0] == '\\') &&
           (after[1] == '/' || after[1] == '\\');
}

TEST(LocalOrigin, ReadsHttpUrlsLikeWebPlatformTests) {
    std::ifstream file(NIVRA_TESTDATA_DIR "/wpt-url/urltestdata.json");
    ASSERT_TRUE(file) << "missing " NIVRA_TESTDATA_DIR "/wpt-url/urltestdata.json";
    const auto cases = nlohmann::json::parse(file);
    int checked = 0;
    for (const auto& entry : cases) {
        if (!entry.is_object()) continue;
        const auto input = entry.at("input").get<std::string>();
        if (!names_http_scheme(input) || !independent_of_base(entry)) continue;
        std::string expected = "invalid";
        if (!entry.contains("failure")) {
            expected = entry.at("protocol") != "http:"
                           ? "not http"
                           : "http://" + entry.at("host").get<std::string>();
        }
        EXPECT_EQ(decision_of(url::read_url(input)), expected) << "input: " << input;
        ++checked;
    }
    EXPECT_GT(checked, 250);
}

}  // namespace
}  // namespace nivra::ollama
