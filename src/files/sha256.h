#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvik {

// SHA-256 (FIPS 180-4), fed in pieces of any size.
class CSha256 {
public:
    CSha256();

    void Add(const void* bytes, std::size_t count);
    // The digest of everything added, as 64 lower-case hex digits. Ends the
    // hash: add nothing after it.
    std::string HexDigest();

private:
    void Compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> m_state;
    std::array<std::uint8_t, 64> m_block{};
    std::size_t m_blockUsed = 0;
    std::uint64_t m_totalBytes = 0;
};

// The SHA-256 of the bytes, lower-case hex.
std::string Sha256Hex(std::string_view bytes);

// The SHA-256 of a file's contents as they are on disk, lower-case hex;
// empty when the file cannot be read to its end.
std::string FileSha256Hex(const std::string& path);

}  // namespace tarvik
