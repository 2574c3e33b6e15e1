#include "bridge/script_message.hpp"

#include <expected>
#include <memory>
#include <string>

#include "bridge/bridge_texts.hpp"
#include "common/glib_ptr.hpp"

namespace nivra::bridge {

namespace {

using nlohmann::json;

using GStrv = std::unique_ptr<char*, decltype(&g_strfreev)>;

using Value = GObjectPtr<JSCValue>;

// Why a value could not be read.
enum class Unreadable {
    NoJsonForm,        // the message is refused as a whole
    UnpairedSurrogate  // the argument is refused by name
};

template <class T>
using Read = std::expected<T, Unreadable>;

// A small value through JSON text, exactly as the page would serialise it.
Read<json> through_json(JSCValue* value) {
    const GText text(jsc_value_to_json(value, 0));
    if (!text) {
        // A cycle or a BigInt: the conversion's exception must not linger.
        jsc_context_clear_exception(jsc_value_get_context(value));
        return std::unexpected(Unreadable::NoJsonForm);
    }
    // JSON.stringify writes an unpaired surrogate as an escape that is not
    // valid JSON; that is the only way its output fails to parse.
    json parsed = json::parse(text.get(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        return std::unexpected(Unreadable::UnpairedSurrogate);
    }
    return parsed;
}

// A script string as UTF-8. The conversion stops silently at an unpaired
// surrogate, so well-formedness is checked first (at once for the common
// one-byte strings, which cannot hold a surrogate).
Read<json> string_as_utf8(JSCValue* value) {
    auto* context = jsc_value_get_context(value);
    const Value well_formed_check(
        jsc_context_evaluate(context, "(text) => text.isWellFormed()", -1));
    const Value well_formed(
        jsc_value_function_call(well_formed_check.get(), JSC_TYPE_VALUE, value, G_TYPE_NONE));
    if (!jsc_value_to_boolean(well_formed.get())) {
        return std::unexpected(Unreadable::UnpairedSurrogate);
    }
    const GText text(jsc_value_to_string(value));
    if (!text) {
        jsc_context_clear_exception(context);
        return std::unexpected(Unreadable::NoJsonForm);
    }
    return json(std::string(text.get()));
}

// Like JSON.stringify on the argument object, except that string members are
// read directly. Members that are undefined are left out, as JSON leaves them.
Result<Read<json>> arguments(JSCValue* args) {
    if (!jsc_value_is_object(args) || jsc_value_is_array(args)) {
        return through_json(args);
    }
    json object = json::object();
    const GStrv names(jsc_value_object_enumerate_properties(args), &g_strfreev);
    for (char** name = names.get(); name != nullptr && *name != nullptr; ++name) {
        const Value member(jsc_value_object_get_property(args, *name));
        if (jsc_value_is_undefined(member.get())) {
            continue;
        }
        auto read = jsc_value_is_string(member.get()) ? string_as_utf8(member.get())
                                                      : through_json(member.get());
        if (!read) {
            if (read.error() == Unreadable::UnpairedSurrogate) {
                return failure(texts::unpaired_surrogate(*name));
            }
            return read;
        }
        object[*name] = std::move(*read);
    }
    return object;
}

}  // namespace

Result<json> read_message(JSCValue* message) {
    if (!jsc_value_is_object(message) || jsc_value_is_array(message)) {
        return json(nullptr);
    }
    json fields = json::object();
    for (const char* name : {"token", "command"}) {
        const Value member(jsc_value_object_get_property(message, name));
        if (jsc_value_is_undefined(member.get())) {
            continue;
        }
        auto read = through_json(member.get());
        if (!read) {
            return json(nullptr);
        }
        fields[name] = std::move(*read);
    }
    const Value args(jsc_value_object_get_property(message, "args"));
    if (!jsc_value_is_undefined(args.get())) {
        auto read = arguments(args.get());
        if (!read) {
            return failure(std::move(read.error()));
        }
        if (!*read) {
            return json(nullptr);
        }
        fields["args"] = std::move(**read);
    }
    return fields;
}

}  // namespace nivra::bridge
