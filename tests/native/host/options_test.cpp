#include "app/options.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace nivra {
namespace {

Result<Options> parse(std::vector<const char*> args, bool permitted,
                      DevServer dev = DevServer::Unavailable) {
    return parse_options(args, permitted, dev);
}

TEST(Options, AutomationNeedsTheHarnessPermission) {
    EXPECT_TRUE(parse({"--automation"}, true)->automation);
    const auto refused = parse({"--automation"}, false);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("NIVRA_ALLOW_AUTOMATION=1"), std::string::npos);
    EXPECT_FALSE(parse({}, true)->automation);
}

TEST(Options, DevServerOnlyWhereBuiltIn) {
    EXPECT_TRUE(parse({"--dev-server"}, false, DevServer::Available)->dev_server);
    EXPECT_EQ(parse({"--dev-server"}, false).error(), "unknown option --dev-server.");
}

TEST(Options, VersionHelpAndUnknown) {
    EXPECT_TRUE(parse({"--version"}, false)->show_version);
    EXPECT_TRUE(parse({"-h"}, false)->show_help);
    EXPECT_EQ(parse({"--verbose"}, false).error(), "unknown option --verbose.");
}

TEST(Options, HarnessEnvironmentCountsOnlyUnderAutomation) {
    const auto lookup = [](const char* name) -> const char* {
        return std::string_view(name) == download_folder_variable ? "/tmp/downloads" : "1";
    };
    const auto ordinary = automation_environment(Options{}, lookup);
    EXPECT_FALSE(ordinary.download_folder);
    EXPECT_FALSE(ordinary.window_dialogs);

    Options automated;
    automated.automation = true;
    const auto harness = automation_environment(automated, lookup);
    EXPECT_EQ(harness.download_folder, "/tmp/downloads");
    EXPECT_TRUE(harness.window_dialogs);

    const auto unset = automation_environment(automated, [](const char* name) -> const char* {
        return std::string_view(name) == download_folder_variable ? "" : "yes";
    });
    EXPECT_FALSE(unset.download_folder);
    EXPECT_FALSE(unset.window_dialogs);
}

}  // namespace
}  // namespace nivra
