// The coded form of the benchmark inputs, held fixed by SHA-1 digests. The
// digests were taken with sha1sum over the inputs and their compressed
// files; any change to how the compressor reaches its decisions must leave
// these bytes as they are.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Base/compress/CmpApi.h"
#include "Base/rtl/CptSha.h"
#include "CmpBenchInputs.h"

namespace {

using cmpbench::Bytes;

// SHA-1 in the usual notation: the digest buffer holds each state word least
// significant byte first, so every group of four is printed backwards.
std::string Sha1Hex(const uint8_t* data, size_t size) {
    CptShaContext context;
    uint8_t digest[CPT_SHA_DIGEST_SIZE];
    CptShaInit(&context, digest);
    CptShaUpdate(&context, digest, data, static_cast<uint32_t>(size));
    CptShaFinal(&context, digest);
    std::string hex;
    for (uint32_t word = 0; word < 5; ++word) {
        for (int k = 3; k >= 0; --k) {
            char two[3];
            snprintf(two, sizeof two, "%02x", digest[word * 4 + k]);
            hex += two;
        }
    }
    return hex;
}

std::string Sha1Hex(const Bytes& b) { return Sha1Hex(b.data(), b.size()); }

// Compresses in and checks the digest and length of the result, then that it
// decompresses to in.
void ExpectCoded(const Bytes& in, const Bytes* dict, uint32_t length, const char* sha1) {
    const uint8_t* d = dict ? dict->data() : nullptr;
    uint32_t dl = dict ? static_cast<uint32_t>(dict->size()) : 0;
    Bytes out(in.size());
    uint32_t got = 0;
    CmpCompress(out.data(), &got, in.data(), static_cast<uint32_t>(in.size()), d, dl, 0);
    EXPECT_EQ(got, length);
    EXPECT_EQ(Sha1Hex(out.data(), got), sha1);
    Bytes back(in.size());
    ASSERT_EQ(
        CmpDecompress(back.data(), static_cast<uint32_t>(back.size()), out.data(), got, d, dl), 1u);
    EXPECT_TRUE(back == in);
}

TEST(CmpFormat, BenchmarkInputsCodeToTheSameBytes) {
    const Bytes game = cmpbench::GameData(4 << 20);
    const Bytes text = cmpbench::TextData(4 << 20);
    // The inputs themselves first, so that a changed generator is told apart
    // from a changed coder.
    ASSERT_EQ(Sha1Hex(game), "6001eab61491b22fc1f93edd2326c2174cd52776");
    ASSERT_EQ(Sha1Hex(text), "92904cb0f48e6bb63ba5d52781cff6608b80c785");

    ExpectCoded(game, nullptr, 1610660, "7490c01a55aa38369e54a679eadec173c6af053a");
    ExpectCoded(text, nullptr, 672532, "682d28abd79d25760baf31b4fd792ad0654ec3f8");
}

TEST(CmpFormat, DictionaryCodingOfRevisedCopiesKeepsItsBytes) {
    // Method 1: a revised 1 MiB copy against the first 1 MiB of each input.
    const Bytes game = cmpbench::GameData(1 << 20);
    const Bytes text = cmpbench::TextData(1 << 20);
    ExpectCoded(cmpbench::RevisedCopy(game, 1 << 20), &game, 9688,
                "d07a3e56c1c10be24a46534ab9d9a8409b27c77a");
    ExpectCoded(cmpbench::RevisedCopy(text, 1 << 20), &text, 121748,
                "8d7c73199cdc3c429662c74d476fc25db64e0c7f");
}

}  // namespace
