#pragma once
// Whole-file reads for test fixtures: one read call rather than a stream
// iterator per byte, which the unoptimised sanitizer builds run slowly.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// The bytes of the file at path; empty when it cannot be opened.
inline std::vector<uint8_t> TestReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    std::vector<uint8_t> bytes(size > 0 ? size_t(size) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!in) return {};
    return bytes;
}

// The file's text, bytes as they are; empty when it cannot be opened.
inline std::string TestReadText(const std::string& path) {
    const std::vector<uint8_t> bytes = TestReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}
