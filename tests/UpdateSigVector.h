#pragma once
// A 2048-bit RSA key and an SHA-256 signature made apart from the client, for
// the tests of the signature check and of the update hand-over.
#include <cstdint>
#include <string>
#include <vector>

// Made with:
//   openssl genrsa -out upd.pem 2048
//   printf 'Zv update test payload\n' > msg.bin
//   openssl dgst -sha256 -sign upd.pem -out msg.sig msg.bin
//   openssl rsa -in upd.pem -noout -modulus      (exponent 65537)
//   xxd -p msg.sig
inline const char kUpdateSigModulus[] =
    "a78b6773e102fc9ce16e77d5d50cd0eb3532da5edafc62319c79ff9ae94c3b06"
    "ae28b71f319972be3a151e58b4bf8b5a6fe0e4e1f2253cce9f2ebbd7dd46ea2a"
    "693e5e3f95aca02e39373572ce94113548ce0f7fc8ce508c7f076d00904bd44c"
    "83104c6bf57e689158fbf83e015b5336c59184ea2f29085847376eef01fd1cb3"
    "34eea5838f1efd5b99f142d46beffbe9f809585a1126f5fbb0c2d5e62184b3a4"
    "4de47e7c34dc5af9fe47cb7697321e50d2cef5f8dc6b027e71212e836b510ecc"
    "fa10069bfa16b05f87e1d34fa1e54c6483f3d89a3521a396abc6d5c8da98f301"
    "065f2540ca5d00147655eea2738d6d7ee792e83972a07801a7f727101309457b";
inline const char kUpdateSigSignature[] =
    "985fc6d5e394708a18d7d65c78f0687f1ef02831e4c1acd51c311f6f70c11802"
    "2ecb4222fb25ab21aff7ab1ac8e17d8b53999058e7b52d616e16fbdcd00923ae"
    "6b5dede030189a66676ca00029f5b9f8a2489ae2ac7728e58d8c6a876ea4a572"
    "54bbe9befcf41375ae0a8712d04ad4a781ece975943f43991b8a68da0f016452"
    "d8b3805af181175a312a4fd4ddabd5bcf4cfd131fa2f4c924b9c7db9f2cd57b0"
    "ace79f98ddbc4bacd7ea83503218108f762680acb4d49d565f6b4acd3d0f3733"
    "6ee2f410a38e7223e5eb300b774d381ebff60750642c16b8be6254e47a566106"
    "584894cb73bde13eb740249575f081ea751d74e9e1741d953ed3aed1ae3af155";
inline const char kUpdateSigMessage[] = "Zv update test payload\n";

inline std::vector<uint8_t> UpdateSigHex(const char* text) {
    std::vector<uint8_t> out;
    for (size_t i = 0; text[i] && text[i + 1]; i += 2)
        out.push_back(uint8_t(std::stoul(std::string(text + i, 2), nullptr, 16)));
    return out;
}
