#pragma once
// Text files and the string cache: per language a list of text files of N
// string records each (string s is record s mod N of file s div N), loaded on
// demand; the records of recently used strings stay cached for a minute.
//
// Text file: N records {u16 size (header included, >= 6), u16 character
// base, u8 bits per code (1-16), u8 unused, payload}, no file header.

#include <cstdint>

#include "Base/rtl/Array.h"

// Asks the download service for a file by archive id.
using TextFileRequestProc = void (*)(uint32_t fileId);

// A finished decode: param as given, the decoded text (valid during the call).
using TextDecodeProc = void (*)(uint32_t param, const char16_t* text);

// How the cache reaches the file layer.
struct TextFileAccess {
    // Archive id of a file name; 0 when the name is no archive name.
    uint32_t (*nameToId)(const char16_t* fileName);
    // Copies the whole file into data and returns 1 once it can be opened and
    // its data is ready; 0 to try again at a later step.
    uint32_t (*read)(const char16_t* fileName, Array<uint8_t>& data);
};

constexpr uint32_t TEXT_CACHE_KEEP_MS = 60000;
constexpr uint32_t TEXT_CACHE_MAX_EVICT = 128;
constexpr uint32_t TEXT_RECORD_HEADER = 6;

// Sets the file-request callback and the strings per file. Must precede
// TextSetLanguageFiles.
void TextSetFileSource(TextFileRequestProc callback, uint32_t stringsPerFile);
// Installs the file layer's access (null: no file is ever ready).
void TextSetFileAccess(const TextFileAccess* access);
// Registers a language's files (once per language); file i covers the ids
// N * i to N * (i + 1) - 1.
void TextSetLanguageFiles(uint32_t language, uint32_t count, const char16_t* const* fileNames);

// Advances the cache clock, evicts, loads files and delivers strings.
void TextPump(uint32_t elapsedMs);

// Internal to the text store (and its tests).
struct TextCacheStats {
    uint32_t entries;
    uint32_t loadingFiles;
    uint32_t clock;
};
TextCacheStats TextCacheGetStats();
// 1 when the cache holds a record of that string.
uint32_t TextCacheHasRecord(uint32_t language, uint32_t stringId);
void TextCacheStore(uint32_t language, uint32_t stringId, const uint8_t* record, uint32_t size);
