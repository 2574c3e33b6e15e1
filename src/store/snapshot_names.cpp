/*
 * Turns a snapshot's time and reason into its file name and reads such names back, accepting only
 * the exact text it would write itself. Both directions, and iso_time too, split a millisecond
 * time into calendar fields with fields_of. The reason's word comes from reason_words, which is
 * searched in either direction.
 */
#include "store/snapshot_names.hpp"

#include <array>
#include <cstdio>
#include <utility>

namespace nivra::store {

namespace {

using namespace std::chrono;

// One entry per SnapshotReason. reason_word and reason_named are inverse lookups over this table,
// so a word listed here is both written and accepted.
constexpr std::array<std::pair<SnapshotReason, std::string_view>, 6> reason_words{{
    {SnapshotReason::RestoreBackup, "restore-backup"},
    {SnapshotReason::RestoreSnapshot, "restore-snapshot"},
    {SnapshotReason::Merge, "merge"},
    {SnapshotReason::DeleteNote, "delete-note"},
    {SnapshotReason::DeleteDialog, "delete-dialog"},
    {SnapshotReason::DeleteReport, "delete-report"},
}};

constexpr std::string_view prefix = "nivra-snapshot-";
constexpr std::string_view suffix = ".bin";
// "20261214-014828-123-"
constexpr std::size_t stamp_size = 20;

// Exactly `text.size()` ASCII digits, as a number; nothing otherwise.
std::optional<int> digits(std::string_view text) {
    // Callers pass at most four digits, so the int cannot overflow. An empty text gives 0.
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

struct Fields {
    int year;
    unsigned month;
    unsigned day;
    long hour;
    long minute;
    long second;
    long milli;
};

Fields fields_of(sys_time<milliseconds> time) {
    // floor, not truncation, so a time before 1970 still lands in the right day with a
    // non-negative time of day.
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    return {static_cast<int>(date.year()),
            static_cast<unsigned>(date.month()),
            static_cast<unsigned>(date.day()),
            static_cast<long>(clock.hours().count()),
            static_cast<long>(clock.minutes().count()),
            static_cast<long>(clock.seconds().count()),
            static_cast<long>(clock.subseconds().count())};
}

}  // namespace

std::string_view reason_word(SnapshotReason reason) {
    for (const auto& [known, word] : reason_words) {
        if (known == reason) {
            return word;
        }
    }
    // Reached only for a value outside the table.
    return "unknown";
}

std::optional<SnapshotReason> reason_named(std::string_view word) {
    for (const auto& [reason, known] : reason_words) {
        if (known == word) {
            return reason;
        }
    }
    return std::nullopt;
}

std::string snapshot_file_name(const SnapshotName& name) {
    const Fields f = fields_of(name.time);
    std::array<char, 64> stamp{};
    (void)std::snprintf(stamp.data(), stamp.size(), "%04d%02u%02u-%02ld%02ld%02ld-%03ld-", f.year,
                        f.month, f.day, f.hour, f.minute, f.second, f.milli);
    return std::string(prefix) + stamp.data() + std::string(reason_word(name.reason)) +
           std::string(suffix);
}

std::optional<SnapshotName> read_snapshot_file_name(std::string_view file_name) {
    if (!file_name.starts_with(prefix) || !file_name.ends_with(suffix)) {
        return std::nullopt;
    }
    std::string_view rest = file_name.substr(prefix.size());
    rest.remove_suffix(suffix.size());
    // Rejects text too short to hold the 20-character stamp plus a non-empty reason, and checks
    // the three dashes of "YYYYMMDD-HHMMSS-mmm-" at positions 8, 15 and 19.
    if (rest.size() <= stamp_size || rest[8] != '-' || rest[15] != '-' || rest[19] != '-') {
        return std::nullopt;
    }
    const auto year = digits(rest.substr(0, 4));
    const auto month = digits(rest.substr(4, 2));
    const auto day = digits(rest.substr(6, 2));
    const auto hour = digits(rest.substr(9, 2));
    const auto minute = digits(rest.substr(11, 2));
    const auto second = digits(rest.substr(13, 2));
    const auto milli = digits(rest.substr(16, 3));
    const auto reason = reason_named(rest.substr(stamp_size));
    if (!year || !month || !day || !hour || !minute || !second || !milli || !reason) {
        return std::nullopt;
    }
    const year_month_day date{std::chrono::year{*year},
                              std::chrono::month{static_cast<unsigned>(*month)},
                              std::chrono::day{static_cast<unsigned>(*day)}};
    // date.ok() refuses dates like the 30th of February, and a second of 60 is refused too.
    // Milliseconds need no check, since three digits never exceed 999.
    if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    const auto time =
        sys_days{date} + hours{*hour} + minutes{*minute} + seconds{*second} + milliseconds{*milli};
    SnapshotName name{time, *reason};
    // One spelling per snapshot: a name must be the one we would write.
    if (snapshot_file_name(name) != file_name) {
        return std::nullopt;
    }
    return name;
}

std::string iso_time(sys_time<milliseconds> time) {
    const Fields f = fields_of(time);
    std::array<char, 64> text{};
    (void)std::snprintf(text.data(), text.size(), "%04d-%02u-%02uT%02ld:%02ld:%02ld.%03ldZ", f.year,
                        f.month, f.day, f.hour, f.minute, f.second, f.milli);
    return text.data();
}

}  // namespace nivra::store
