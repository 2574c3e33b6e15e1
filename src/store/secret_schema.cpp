/*
 * Builds the generic-password schema once, on the first call, and returns the same pointer on
 * every call after that.
 */
#include "store/secret_schema.hpp"

namespace nivra::store {

const SecretSchema* generic_password_schema() {
    static const SecretSchema schema = [] {
        SecretSchema generic{};
        generic.name = "org.freedesktop.Secret.Generic";
        generic.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        generic.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        generic.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        // Attribute slots past the second stay zeroed, and that zeroed entry ends the attribute
        // list.
        return generic;
    }();
    return &schema;
}

}  // namespace nivra::store
