#pragma once
// A fresh event context with its text service for each test, and helpers
// that build synthetic text files and capture log lines.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Base/rtl/Log.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Str.h"
#include "Engine/frame/TextApi.h"
#include "Engine/frame/TextCache.h"
#include "Engine/frame/TextParser.h"

class TextContextTest : public testing::Test {
protected:
    void SetUp() override {
        TextServiceRegister();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        m_log = LogQueueOpen(0);
    }
    void TearDown() override {
        LogQueueClose(m_log);
        PropSetCurrent(nullptr);
        PropDestroy(m_context);
    }
    // Every line logged since the last call, joined by newlines.
    std::string TakeLog() {
        std::string all;
        uint32_t level;
        while (const char16_t* line = LogQueueRead(m_log, &level)) {
            for (const char16_t* p = line; *p; ++p) all += static_cast<char>(*p < 128 ? *p : '?');
            all += '\n';
        }
        return all;
    }
    PropContext* m_context = nullptr;
    LogQueueRec* m_log = nullptr;
};

// The words of an encoded text up to and including its 0.
inline std::vector<uint16_t> Words(const char16_t* text) {
    std::vector<uint16_t> w;
    do w.push_back(*text);
    while (*text++);
    return w;
}

inline std::u16string Str(const char16_t* text) { return std::u16string(text); }

// A plain UTF-16 string record.
inline std::vector<uint8_t> PlainRecord(const std::u16string& s) {
    uint32_t size = 6 + 2 * static_cast<uint32_t>(s.size());
    std::vector<uint8_t> r = {uint8_t(size), uint8_t(size >> 8), 0, 0, 16, 0};
    for (char16_t c : s) {
        r.push_back(uint8_t(c));
        r.push_back(uint8_t(c >> 8));
    }
    return r;
}

inline std::vector<uint8_t> FileOf(const std::vector<std::u16string>& strings) {
    std::vector<uint8_t> f;
    for (const std::u16string& s : strings) {
        std::vector<uint8_t> r = PlainRecord(s);
        f.insert(f.end(), r.begin(), r.end());
    }
    return f;
}

// A stand-in file layer: files by name, present or not yet.
struct FakeFiles {
    static std::map<std::u16string, std::vector<uint8_t>>& Files() {
        static std::map<std::u16string, std::vector<uint8_t>> files;
        return files;
    }
    static std::vector<uint32_t>& Requests() {
        static std::vector<uint32_t> requests;
        return requests;
    }
    static uint32_t& Reads() {
        static uint32_t reads;
        return reads;
    }
    static uint32_t NameToId(const char16_t* name) {
        return name[0] == u'#' ? 1000 + (name[1] - u'0') : 0;
    }
    static uint32_t Read(const char16_t* name, Array<uint8_t>& data) {
        ++Reads();
        auto it = Files().find(name);
        if (it == Files().end()) return 0;
        data.Append(it->second.data(), static_cast<uint32_t>(it->second.size()));
        return 1;
    }
    static void Request(uint32_t id) { Requests().push_back(id); }
    static const TextFileAccess* Access() {
        static const TextFileAccess access = {NameToId, Read};
        return &access;
    }
    static void Reset() {
        Files().clear();
        Requests().clear();
        Reads() = 0;
    }
};
