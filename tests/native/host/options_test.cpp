/*
 * Covers command-line parsing and two choices made from its result: which harness environment
 * variables count, and whether the document travels through a web-process extension found beside
 * the program. parse_options receives the arguments, whether automation is permitted and whether a
 * development server is built in. automation_environment reads variables through a lookup
 * function, but only when automation is on.
 */
#include "app/options.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/document_route.hpp"

namespace nivra {
namespace {

// Defaults to a build without a development server.
Result<Options> parse(std::vector<const char*> args, bool permitted,
                      DevServer dev = DevServer::Unavailable) {
    return parse_options(args, permitted, dev);
}

TEST(Options, AutomationNeedsTheHarnessPermission) {
    EXPECT_TRUE(parse({"--automation"}, true)->automation);
    const auto refused = parse({"--automation"}, false);
    ASSERT_FALSE(refused);
    // The refusal names the variable that grants permission.
    EXPECT_NE(refused.error().find("NIVRA_ALLOW_AUTOMATION=1"), std::string::npos);
    EXPECT_FALSE(parse({}, true)->automation);
}

TEST(Options, DevServerOnlyWhereBuiltIn) {
    EXPECT_TRUE(parse({"--dev-server"}, false, DevServer::Available)->dev_server);
    // Without a built-in development server the flag is reported like any other unknown option.
    EXPECT_EQ(parse({"--dev-server"}, false).error(), "unknown option --dev-server.");
}

TEST(Options, VersionHelpAndUnknown) {
    EXPECT_TRUE(parse({"--version"}, false)->show_version);
    EXPECT_TRUE(parse({"-h"}, false)->show_help);
    EXPECT_EQ(parse({"--verbose"}, false).error(), "unknown option --verbose.");
}

TEST(Options, HarnessEnvironmentCountsOnlyUnderAutomation) {
    // Returns a download folder, a channel name, and 1 for every other variable, as if the harness
    // had set them all.
    const auto lookup = [](const char* name) -> const char* {
        const std::string_view variable(name);
        return variable == download_folder_variable    ? "/tmp/downloads"
               : variable == document_channel_variable ? "messages"
                                                       : "1";
    };
    // Without automation nothing from the lookup takes effect.
    const auto ordinary = automation_environment(Options{}, lookup);
    EXPECT_FALSE(ordinary.download_folder);
    EXPECT_FALSE(ordinary.window_dialogs);
    EXPECT_FALSE(ordinary.without_extension);

    Options automated;
    automated.automation = true;
    const auto harness = automation_environment(automated, lookup);
    EXPECT_EQ(harness.download_folder, "/tmp/downloads");
    EXPECT_TRUE(harness.window_dialogs);
    EXPECT_TRUE(harness.without_extension);

    // An empty download folder counts as unset, and yes does not turn on the two flags that 1
    // turned on above.
    const auto unset = automation_environment(automated, [](const char* name) -> const char* {
        return std::string_view(name) == download_folder_variable ? "" : "yes";
    });
    EXPECT_FALSE(unset.download_folder);
    EXPECT_FALSE(unset.window_dialogs);
    EXPECT_FALSE(unset.without_extension);
}

TEST(DocumentRoute, TheExtensionBesideTheProgramOnlyForTheEmbeddedPage) {
    // The process id gives each run its own folder; remove_all clears it at the end.
    const auto root =
        std::filesystem::temp_directory_path() / ("nivra-route-" + std::to_string(::getpid()));
    const auto program = root / "bin" / "nivra";
    const auto folder = root / "lib" / "nivra" / "web-extensions";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(program.parent_path());

    // The extension is looked for in lib/nivra/web-extensions next to the bin folder. While no
    // library is there, the route falls back to bridge messages and the description says where it
    // looked.
    const auto missing = choose_document_route(program, true, false);
    EXPECT_FALSE(missing.extension_directory);
    EXPECT_EQ(missing.description,
              "Nivra: the document travels as bridge messages: there is no "
              "web-process extension in " +
                  folder.string() + ".");

    std::ofstream(folder / extension_library) << "library";
    const auto found = choose_document_route(program, true, false);
    EXPECT_EQ(found.extension_directory, folder);
    EXPECT_EQ(found.description,
              "Nivra: the document travels through shared memory (web-process extension in " +
                  folder.string() + ").");
    // The extension is chosen only when the second argument is true and the third false.
    EXPECT_FALSE(choose_document_route(program, false, false).extension_directory);
    EXPECT_FALSE(choose_document_route(program, true, true).extension_directory);
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace nivra
