/*
 * Drives SaveBodies. It checks the token and command, stores whole save_data bodies through a
 * store callback, and rebuilds save_changes bodies against the last saved object before storing
 * them. Each answer is JSON: a generation on success, or an error together with whole, which says
 * whether only a whole save can continue.
 */
#include "bridge/save_bodies.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nivra::bridge {
namespace {

using nlohmann::json;

// The store's save, recording what reached the file.
struct FakeStore {
    std::vector<std::string> written;
    std::optional<std::string> fail_with;

    // The lambda captures this, so the FakeStore must outlive the SaveBodies that holds it.
    SaveBodies::StoreSave save() {
        return [this](std::string_view text) -> Status {
            if (fail_with) {
                return failure(*fail_with);
            }
            written.emplace_back(text);
            return {};
        };
    }
};

struct Fixture {
    FakeStore store;
    std::shared_ptr<SavedDocument> saved = std::make_shared<SavedDocument>();
    // Members are built in declaration order, so store and saved already exist when bodies takes
    // store.save() and saved.
    SaveBodies bodies{"token", store.save(), saved};

    // Assembles a save_changes body from the base's generation, the order of member names, and the
    // changed members as raw object text.
    json changes(std::uint64_t generation, std::string_view order, std::string_view members) {
        return bodies.receive("token", "save_changes",
                              R"({"generation":)" + std::to_string(generation) + R"(,"order":)" +
                                  std::string(order) + R"(,"members":{)" + std::string(members) +
                                  "}}");
    }
};

TEST(SaveBodies, WholeSavesSetTheBaseThatChangesBuildOn) {
    Fixture f;
    EXPECT_EQ(f.bodies.receive("token", "save_data", R"({"a":1,"b":[2]})"),
              json({{"generation", 1}}));
    // The change rebuilds every member in order, taking b from the message and a from the base;
    // the rebuilt text is what reaches the store.
    EXPECT_EQ(f.changes(1, R"(["a","b"])", R"("b":[3])"), json({{"generation", 2}}));
    EXPECT_EQ(f.changes(2, R"(["b","a"])", R"("a":"é")"), json({{"generation", 3}}));
    EXPECT_EQ(f.store.written, (std::vector<std::string>{R"({"a":1,"b":[2]})", R"({"a":1,"b":[3]})",
                                                         R"({"b":[3],"a":"é"})"}));

    // Any text is still stored whole, but only an object can be a base.
    EXPECT_EQ(f.bodies.receive("token", "save_data", "not json"), json({{"generation", nullptr}}));
    EXPECT_EQ(f.changes(4, R"(["a"])", ""),
              json({{"error", f.changes(4, R"(["a"])", "")["error"]}, {"whole", true}}));
    EXPECT_EQ(f.store.written.size(), 4U);
}

TEST(SaveBodies, RefusesWithoutWritingAndAFailedSaveNeedsAWholeOne) {
    Fixture f;
    ASSERT_EQ(f.bodies.receive("token", "save_data", R"({"a":1})"), json({{"generation", 1}}));
    const auto refused = [](const json& answer) {
        // An error with whole false means nothing was stored and the existing base is still
        // usable.
        return answer.contains("error") && !answer["whole"].get<bool>();
    };
    EXPECT_TRUE(refused(f.bodies.receive("wrong", "save_data", "{}")));
    EXPECT_TRUE(refused(f.bodies.receive("", "save_changes", "{}")));
    EXPECT_TRUE(refused(f.bodies.receive("token", "clear_data", "")));
    // \xC3\x28 is not valid UTF-8.
    EXPECT_TRUE(refused(f.bodies.receive("token", "save_data", "\xC3\x28")));
    EXPECT_TRUE(refused(f.changes(1, R"(["a","a"])", "")));
    EXPECT_TRUE(refused(f.changes(9, R"(["a"])", "")));
    EXPECT_TRUE(refused(SaveBodies::too_large()));
    EXPECT_EQ(f.store.written.size(), 1U);
    // The refusals left the base alone.
    EXPECT_EQ(f.changes(1, R"(["a"])", R"("a":2)"), json({{"generation", 2}}));

    f.store.fail_with = "Could not write the data file.";
    // A store failure is reported with whole false. Yet the retry that follows answers whole true,
    // so after a failed write the base can no longer be built on.
    EXPECT_EQ(f.changes(2, R"(["a"])", R"("a":3)"),
              json({{"error", "Could not write the data file."}, {"whole", false}}));
    f.store.fail_with.reset();
    const auto stale = f.changes(2, R"(["a"])", R"("a":4)");
    EXPECT_TRUE(stale["whole"].get<bool>()) << stale;
    EXPECT_EQ(f.store.written.size(), 2U);
    // The whole save answers 4, not 3.
    EXPECT_EQ(f.bodies.receive("token", "save_data", R"({"a":4})"), json({{"generation", 4}}));
    EXPECT_EQ(f.store.written.back(), R"({"a":4})");
}

}  // namespace
}  // namespace nivra::bridge
