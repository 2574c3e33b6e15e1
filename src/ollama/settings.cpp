/*
 * Holds the process-wide gateway settings behind a mutex. Readers get a copy, so a later set never
 * changes settings already read.
 */
#include "ollama/settings.hpp"

#include <mutex>

namespace nivra::ollama {
namespace {

std::mutex settings_mutex;
GatewaySettings current_settings;

}  // namespace

GatewaySettings gateway_settings() {
    const std::scoped_lock lock(settings_mutex);
    return current_settings;
}

void set_gateway_settings(const GatewaySettings& settings) {
    const std::scoped_lock lock(settings_mutex);
    current_settings = settings;
}

}  // namespace nivra::ollama
