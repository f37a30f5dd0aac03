// The file layer over the host's files for tests that write real files in a
// temporary folder: "\" separates folders as on Windows. Install kHostDisk and
// kHostFolders with FileSetDiskProvider and FileSetFolderProvider (the Windows
// builds use the program's own providers instead).
#pragma once

#ifndef _WIN32
#include <filesystem>
#include <fstream>
#include <string>

#include "Base/rtl/File.h"

namespace IHostFiles {

namespace fs = std::filesystem;

// Each UTF-16 unit other than a backslash is narrowed to one byte, so test paths should be plain
// ASCII.
inline std::string HostPath(const char16_t* path) {
    std::string s;
    for (; *path; ++path) s += *path == u'\\' ? '/' : static_cast<char>(*path);
    return s;
}

// Reads the whole file once, on construction. GetData hands out that copy, valid until Release,
// and a later Write changes the file but not the copy. A file that does not exist yet gives empty
// data.
class CHostDisk final : public IFileDisk {
public:
    explicit CHostDisk(std::string path) : m_path(std::move(path)) {
        std::ifstream in(m_path, std::ios::binary);
        m_data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool IsReady() override { return true; }
    const void* GetData(uint32_t* size) override {
        *size = static_cast<uint32_t>(m_data.size());
        return m_data.data();
    }
    void DataRelease(const void*) override {}
    bool Write(const void* data, uint32_t size, uint32_t) override {
        // Each write replaces the whole content; the third argument is not used.
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), size);
        return static_cast<bool>(out);
    }
    // Matches the new in Open: the object must come from the heap and not be used afterwards.
    void Release() override { delete this; }

private:
    std::string m_path;
    std::string m_data;
};

inline bool FullPath(char16_t* out, const char16_t* path, uint32_t size) {
    std::u16string p(path);
    // The size includes the terminator: a path of 3 characters needs 4. On failure the output is
    // untouched.
    if (p.size() >= size) return false;
    std::copy(p.begin(), p.end(), out);
    out[p.size()] = 0;
    return true;
}

inline IFileDisk* Open(const char16_t* path, uint32_t flags, uint32_t* error) {
    const std::string p = HostPath(path);
    // Reading needs an existing regular file. Writing needs only the parent folder, as the file
    // itself is created by the first Write.
    if (!(flags & FILE_FLAG_WRITE) && !fs::is_regular_file(p)) {
        *error = FILE_ERR_NOT_FOUND;
        return nullptr;
    }
    if ((flags & FILE_FLAG_WRITE) && !fs::is_directory(fs::path(p).parent_path())) {
        *error = FILE_ERR_PATH;
        return nullptr;
    }
    return new CHostDisk(p);
}

inline uint32_t Remove(const char16_t* path) {
    std::error_code ec;
    return fs::remove(HostPath(path), ec) ? FILE_ERR_OK : FILE_ERR_NOT_FOUND;
}

inline uint32_t Create(const char16_t* path) {
    std::error_code ec;
    fs::create_directories(HostPath(path), ec);
    // create_directories returns false for a folder that already exists, so success is judged by
    // whether the folder is there afterwards.
    return fs::is_directory(HostPath(path)) ? FILE_ERR_OK : FILE_ERR_PATH;
}

inline uint32_t List(const char16_t* path, FileListProc proc, void* context) {
    std::error_code ec;
    // If the folder cannot be opened, the error code form yields an empty range: proc is not
    // called and the result is still OK.
    for (const auto& item : fs::directory_iterator(HostPath(path), ec)) {
        const std::string name = item.path().filename().string();
        // The name is a temporary that lives only during the call, so proc must copy it to keep
        // it.
        proc(context, std::u16string(name.begin(), name.end()).c_str(),
             item.is_directory() ? 1u : 0u);
    }
    return FILE_ERR_OK;
}

}  // namespace IHostFiles

inline const FileDiskProvider kHostDisk = {IHostFiles::FullPath, IHostFiles::Open,
                                           IHostFiles::Remove, nullptr};
inline const FileFolderProvider kHostFolders = {IHostFiles::Create, IHostFiles::List};
#endif
