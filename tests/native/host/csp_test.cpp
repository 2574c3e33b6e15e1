/*
 * Checks the host's two content security policies: the production string against a fixed set of
 * directives, and the development string against the list written in the page's TypeScript source,
 * so the two copies cannot drift apart.
 */
#include "shell/csp.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace nivra::csp {
namespace {

// Splits a policy on ';', drops leading spaces and maps each directive name to the rest of its
// text. A later duplicate name overwrites the earlier one. A directive with no value maps to its
// own name, because npos + 1 wraps to 0.
std::map<std::string, std::string> directives(std::string_view policy) {
    std::map<std::string, std::string> out;
    std::stringstream stream{std::string(policy)};
    std::string part;
    while (std::getline(stream, part, ';')) {
        part.erase(0, part.find_first_not_of(' '));
        const auto space = part.find(' ');
        out[part.substr(0, space)] = part.substr(space + 1);
    }
    return out;
}

TEST(ContentSecurityPolicy, ProductionDirectives) {
    const std::map<std::string, std::string> expected{
        {"default-src", "'self'"},
        {"base-uri", "'self'"},
        {"connect-src", "'self'"},
        {"font-src", "'self'"},
        {"frame-ancestors", "'none'"},
        {"img-src", "'self' data:"},
        {"object-src", "'none'"},
        {"script-src", "'self'"},
        {"style-src", "'self' 'unsafe-inline'"},
    };
    // Comparing maps makes the order of directives irrelevant; only the names and values must
    // match.
    EXPECT_EQ(directives(production), expected);
}

// The development server sends the policy of ui/page/csp.ts; the host's copy
// must say the same.
TEST(ContentSecurityPolicy, DevelopmentMatchesThePageSource) {
    std::ifstream file(NIVRA_SOURCE_DIR "/ui/page/csp.ts");
    ASSERT_TRUE(file) << "ui/page/csp.ts is missing";
    const std::string source((std::istreambuf_iterator<char>(file)), {});
    const auto start = source.find("developmentPolicy = [");
    const auto end = source.find("].join('; ')", start);
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const std::string list = source.substr(start, end - start);
    // Only double-quoted strings are collected, so single quotes inside them, as in 'self', stay
    // part of the value. The joined text must equal development exactly, order included.
    const std::regex quoted("\"([^\"]*)\"");
    std::string joined;
    for (auto it = std::sregex_iterator(list.begin(), list.end(), quoted);
         it != std::sregex_iterator(); ++it) {
        joined += (joined.empty() ? "" : "; ") + (*it)[1].str();
    }
    EXPECT_EQ(joined, development);
}

}  // namespace
}  // namespace nivra::csp
