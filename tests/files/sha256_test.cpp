/*
 * Checks the SHA-256 digest functions against the NIST examples, all at once, fed in pieces of
 * several sizes and read from files. Pieces of 63, 64 and 65 bytes fall around the 64-byte block,
 * and the file cases check that bytes are hashed unchanged and that an unreadable path gives an
 * empty string.
 */
#include "files/sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_file.h"

namespace tarvik::test {
namespace {

// One example: a label for the trace, the input, and its expected lowercase hex digest.
struct Vector {
    const char* name;
    std::string message;
    const char* digest;
};

// The NIST examples for SHA-256, the long ones crossing block boundaries.
const Vector kVectors[] = {
    {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"896 bits",
     "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmn"
     "opqrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {"one million a", std::string(1000000, 'a'),
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(Sha256, GivesTheStandardDigests) {
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(Sha256Hex(v.message), v.digest);
    }
}

TEST(Sha256, PiecesOfAnySizeGiveTheDigestOfTheWhole) {
    for (const Vector& v : kVectors) {
        // Sizes of 1 and 3 bytes split blocks unevenly, and 63, 64 and 65 land on either side of
        // one block. 1000 bytes span several blocks at once.
        for (std::size_t piece : {1u, 3u, 63u, 64u, 65u, 1000u}) {
            SCOPED_TRACE(std::string(v.name) + " in pieces of " + std::to_string(piece));
            CSha256 hash;
            for (std::size_t at = 0; at < v.message.size(); at += piece) {
                // The last piece is cut to what remains. For example, "abc" in pieces of 63 gives
                // one Add of 3 bytes.
                hash.Add(v.message.data() + at, std::min(piece, v.message.size() - at));
            }
            EXPECT_EQ(hash.HexDigest(), v.digest);
        }
    }
}

TEST(Sha256, OfAFileIsOfItsBytesAndEmptyWhenItCannotBeRead) {
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(FileSha256Hex(WriteTempFile("message.bin", v.message)), v.digest);
    }
    // Bytes a text mode would change.
    const std::string binary("\r\n\0\x1a\xff\n", 6);
    EXPECT_EQ(FileSha256Hex(WriteTempFile("binary.bin", binary)), Sha256Hex(binary));
    // A missing file and a directory both give an empty string instead of a digest.
    EXPECT_EQ(FileSha256Hex(testing::TempDir() + "no such file.bin"), "");
    EXPECT_EQ(FileSha256Hex(testing::TempDir()), "");
}

}  // namespace
}  // namespace tarvik::test
