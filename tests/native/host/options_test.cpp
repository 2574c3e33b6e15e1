#include "app/options.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace nivra
