#pragma once

#include <libsecret/secret.h>

namespace nivra::store {

// The generic-password schema of secret-tool (attributes `service` and
// `account`, matched by attributes only), so the key's item can also be
// inspected with `secret-tool lookup service … account …`.
const SecretSchema* generic_password_schema();

}  // namespace nivra::store
