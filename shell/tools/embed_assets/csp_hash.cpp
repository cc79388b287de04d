/*
 * Hashes a byte buffer with GLib's SHA-256 and wraps the Base64 text of the raw digest in the
 * quoted form that a policy expects.
 */
#include "csp_hash.hpp"

#include "shell/gobject.hpp"

#include <array>
#include <glib.h>
#include <memory>

namespace embed {

namespace {

struct ChecksumFree {
    void operator()(GChecksum* checksum) const { g_checksum_free(checksum); }
};

} // namespace

std::string csp_sha256_source(std::span<const std::uint8_t> bytes) {
    std::unique_ptr<GChecksum, ChecksumFree> checksum(g_checksum_new(G_CHECKSUM_SHA256));
    g_checksum_update(checksum.get(), bytes.data(), static_cast<gssize>(bytes.size()));
    std::array<guint8, 32> digest{};
    // Goes in as the room in digest and comes back as the bytes written, 32 for SHA-256.
    gsize length = digest.size();
    // Reading the digest closes the checksum, so updates must come before it.
    g_checksum_get_digest(checksum.get(), digest.data(), &length);
    shell::GString_ptr base64(g_base64_encode(digest.data(), length));
    return "'sha256-" + std::string(base64.get()) + "'";
}

} // namespace embed
