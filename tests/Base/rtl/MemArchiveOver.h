#pragma once
// The base of the tests' archives that watch or change what an archive in
// memory does: every call goes on to an archive of FileMemArchiveCreate that
// the object owns; a test's archive overrides the calls it watches.

#include "Base/rtl/File.h"

class CMemArchiveOver : public IFileArchive {
public:
    CMemArchiveOver() : m_inner(FileMemArchiveCreate()) {}
    uint32_t AccessFlags() override { return m_inner->AccessFlags(); }
    bool StreamOpen(FileId id, uint8_t stream, uint32_t flags, uint32_t* mark) override {
        return m_inner->StreamOpen(id, stream, flags, mark);
    }
    void StreamClose(FileId id, uint8_t stream, uint32_t mark) override {
        m_inner->StreamClose(id, stream, mark);
    }
    bool StreamIsReady(FileId id, uint8_t stream, uint32_t mark) override {
        return m_inner->StreamIsReady(id, stream, mark);
    }
    const void* StreamGetData(FileId id, uint8_t stream, uint32_t mark, uint32_t* size) override {
        return m_inner->StreamGetData(id, stream, mark, size);
    }
    void DataRelease(const void* data) override { m_inner->DataRelease(data); }
    bool StreamWrite(FileId id, uint8_t stream, const void* data, uint32_t size,
                     uint32_t* mark) override {
        return m_inner->StreamWrite(id, stream, data, size, mark);
    }
    bool Delete(FileId id) override { return m_inner->Delete(id); }
    bool StreamExists(FileId id, uint8_t stream) override {
        return m_inner->StreamExists(id, stream);
    }
    bool GetIdRange(FileId id, FileId* lowest, FileId* highest) override {
        return m_inner->GetIdRange(id, lowest, highest);
    }
    void SetAutoCommit(uint32_t on) override { m_inner->SetAutoCommit(on); }
    void Release() override {
        m_inner->Release();
        delete this;
    }

protected:
    IFileArchive* m_inner;
};
