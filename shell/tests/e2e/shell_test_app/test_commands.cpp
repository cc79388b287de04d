/*
 * Answers the page's own commands by name: a digest goes through GLib's checksum, an echo sends
 * the payload back. The dispatcher returns true once a command name matches, even when the call
 * was rejected for its payload, and false for a name it doesn't know.
 */
#include "test_commands.hpp"

#include <glib.h>
#include <memory>
#include <variant>

namespace shell_test_app {

namespace {

void answer_digest(shell::Invocation& invocation) {
    const auto* bytes = std::get_if<shell::Bytes>(&invocation.payload);
    if (!bytes) {
        invocation.resolver.reject("sha256 takes raw bytes");
        return;
    }
    std::unique_ptr<GChecksum, decltype(&g_checksum_free)> checksum(
        g_checksum_new(G_CHECKSUM_SHA256), g_checksum_free);
    g_checksum_update(checksum.get(), bytes->data(), static_cast<gssize>(bytes->size()));
    // The text belongs to the checksum, and reading it closes the checksum to further updates.
    invocation.resolver.resolve(g_checksum_get_string(checksum.get()));
}

void answer_echo(shell::Invocation& invocation) {
    if (auto* bytes = std::get_if<shell::Bytes>(&invocation.payload)) {
        invocation.resolver.resolve(nlohmann::json::binary(std::move(*bytes)));
    } else {
        invocation.resolver.resolve(std::move(std::get<nlohmann::json>(invocation.payload)));
    }
}

} // namespace

bool handle_test_command(shell::Invocation& invocation) {
    if (invocation.command == "sha256") {
        answer_digest(invocation);
    } else if (invocation.command == "echo") {
        answer_echo(invocation);
    } else {
        return false;
    }
    return true;
}

} // namespace shell_test_app
