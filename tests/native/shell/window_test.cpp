// The real window under a display (Xvfb in `make test`): what the page sees
// when the host side of a command fails.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/bridge_script.hpp"
#include "shell/page_files.hpp"
#include "shell/web_window.hpp"
#include "support/brotli_pack.hpp"

namespace nivra::shell {
namespace {

using nlohmann::json;

// Posts a message the host fails on, then reports what came back in a second
// message: it only arrives if the window is still running.
std::string probe_script() {
    return R"(
(async () => {
  const channel = window.webkit.messageHandlers[")" +
           std::string(bridge::handler_name) + R"("];
  let first;
  try {
    first = { answered: await channel.postMessage({ command: "throw", args: {} }) };
  } catch (error) {
    first = { error: String(error.message) };
  }
  await channel.postMessage({ command: "report", args: { first } });
})();
)";
}

TEST(Window, AThrowingHandlerAnswersThePageWithAnErrorAndTheWindowKeepsRunning) {
    const std::string html = "<!doctype html><title>probe</title>";
    const auto packed = brotli_pack(html);
    const std::vector<page::EmbeddedFile> files{{"index.html", packed, html.size()}};

    WindowConfig config;
    config.start_uri = std::string(page::origin);
    config.allowed_prefixes = {std::string(page::origin)};
    config.bridge_patterns = {std::string(page::origin) + "*"};
    config.files = files;
    config.html_policy = "default-src 'self'";
    config.bridge_script = probe_script();

    std::optional<json> report;
    bool idle_task_after_failure_ran = false;
    auto opened = open_window(std::move(config), [&](json message, bridge::Reply reply) {
        if (message.value("command", "") == "throw") {
            // A failing main-loop task on the way must not stop the loop either.
            toolkit_main_loop().post([] { throw std::logic_error("idle task failed"); });
            toolkit_main_loop().post([&] { idle_task_after_failure_ran = true; });
            throw std::runtime_error("handler failed");
        }
        report = message.at("args").value("first", json());
        reply(json(true));
        toolkit_main_loop().post([] { gtk_main_quit(); });
    });
    if (!opened) {
        GTEST_SKIP() << opened.error();
    }
    const guint give_up = g_timeout_add_seconds(
        30,
        [](gpointer) -> gboolean {
            gtk_main_quit();
            return G_SOURCE_REMOVE;
        },
        nullptr);
    (*opened)->run();
    ASSERT_TRUE(report) << "the page's second message never arrived";
    g_source_remove(give_up);
    EXPECT_EQ(*report, json({{"error", "The command failed unexpectedly; nothing was changed."}}));
    EXPECT_TRUE(idle_task_after_failure_ran);
}

}  // namespace
}  // namespace nivra::shell
