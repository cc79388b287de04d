#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace embed {

// A content-security-policy hash source: "'sha256-" + Base64(SHA-256(bytes)) + "'".
std::string csp_sha256_source(std::span<const std::uint8_t> bytes);

} // namespace embed
