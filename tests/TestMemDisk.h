#pragma once
// Files held in memory for tests that give the file layer a disk of their
// own: install kTestMemDisk with FileSetDiskProvider and put each file's
// bytes under its full path in TestMemFiles(). Paths are taken as they are;
// nothing can be written or deleted.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Base/rtl/File.h"

inline std::map<std::u16string, std::vector<uint8_t>>& TestMemFiles() {
    static std::map<std::u16string, std::vector<uint8_t>> files;
    return files;
}

class CTestMemFile final : public IFileDisk {
public:
    explicit CTestMemFile(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    bool IsReady() override { return true; }
    const void* GetData(uint32_t* size) override {
        *size = static_cast<uint32_t>(m_bytes.size());
        return m_bytes.data();
    }
    void DataRelease(const void*) override {}
    bool Write(const void*, uint32_t, uint32_t) override { return false; }
    void Release() override { delete this; }

private:
    std::vector<uint8_t> m_bytes;
};

inline const FileDiskProvider kTestMemDisk = {
    [](char16_t* out, const char16_t* path, uint32_t size) {
        std::u16string p(path);
        if (p.size() + 1 > size) return false;
        std::copy(p.c_str(), p.c_str() + p.size() + 1, out);
        return true;
    },
    [](const char16_t* path, uint32_t, uint32_t* error) -> IFileDisk* {
        auto it = TestMemFiles().find(path);
        if (it == TestMemFiles().end()) {
            *error = FILE_ERR_NOT_FOUND;
            return nullptr;
        }
        return new CTestMemFile(it->second);
    },
    [](const char16_t*) { return uint32_t(FILE_ERR_ACCESS); },
    nullptr,
};
