/*
 * Fills the bridge's snapshot handlers with lambdas over one shared store. Take and list turn the
 * store's entries into JSON records, while read, restore and remove pass the store's results
 * straight through. Only restore calls `replaced`, and only when it succeeds. Each lambda holds
 * its own copy of the shared pointer, so the store lives as long as any handler does.
 */
#include "app/snapshot_handlers.hpp"

#include <string>
#include <utility>

#include "store/snapshot_names.hpp"
#include "store/utf8.hpp"

namespace nivra {

namespace {

using nlohmann::json;

// A name as the page can show it: a foreign file's name need not be UTF-8,
// and JSON text must be.
std::string shown_name(const std::string& name) {
    if (store::is_valid_utf8(name)) {
        return name;
    }
    std::string shown = name;
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            c = '?';
        }
    }
    return shown;
}

json record(const store::SnapshotEntry& snapshot) {
    // One snapshot as the page sees it: its name, its time in ISO form, its reason as a word and
    // its size in bytes.
    return {{"name", snapshot.name},
            {"time", store::iso_time(snapshot.when_and_why.time)},
            {"reason", store::reason_word(snapshot.when_and_why.reason)},
            {"size", snapshot.size}};
}

json listing_json(const store::SnapshotListing& listing) {
    json snapshots = json::array();
    for (const auto& snapshot : listing.snapshots) {
        snapshots.push_back(record(snapshot));
    }
    json unreadable = json::array();
    // Unreadable entries carry only a cleaned name and a kind; every kind other than Damaged is
    // reported as "foreign".
    for (const auto& entry : listing.unreadable) {
        unreadable.push_back(
            {{"name", shown_name(entry.name)},
             {"kind", entry.kind == store::UnreadableKind::Damaged ? "damaged" : "foreign"}});
    }
    return {{"snapshots", std::move(snapshots)}, {"unreadable", std::move(unreadable)}};
}

}  // namespace

SnapshotHandlers snapshot_handlers(const std::shared_ptr<store::DataStore>& data,
                                   std::function<void()> replaced) {
    SnapshotHandlers handlers;
    handlers.take = [data](std::string_view word) -> Result<json> {
        // The reason word is checked before the store is touched, so an unknown word never takes a
        // snapshot.
        const auto reason = store::reason_named(word);
        if (!reason) {
            return failure("Unknown snapshot reason: " + std::string(word));
        }
        auto taken = data->take_snapshot(*reason);
        if (!taken) {
            return failure(std::move(taken.error()));
        }
        // A successful take may still yield no snapshot, and the page then receives JSON null.
        return *taken ? record(**taken) : json(nullptr);
    };
    handlers.list = [data]() -> Result<json> {
        auto listing = data->list_snapshots();
        if (!listing) {
            return failure(std::move(listing.error()));
        }
        return listing_json(*listing);
    };
    handlers.read = [data](std::string_view name) { return data->read_snapshot(name); };
    handlers.restore = [data, replaced = std::move(replaced)](std::string_view name) {
        auto restored = data->restore_snapshot(name);
        // Even a failed restore may have kept a new snapshot; only a restored
        // file changes what the base and the early load describe.
        if (restored) {
            replaced();
        }
        return restored;
    };
    handlers.remove = [data](std::string_view name) { return data->delete_snapshot(name); };
    return handlers;
}

}  // namespace nivra
