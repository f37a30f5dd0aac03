/*
 * Moves profile text between files and a profile. Reading parses the file's text on top of what
 * the profile already holds; saving builds the whole text and its bytes in memory before the file
 * is opened for one write.
 */
#include "Base/rtl/ProfileFile.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"

uint32_t ProfileAddFile(HProfile profile, const char16_t* name) {
    ASSERTMSG(name != nullptr, "Profile: name");
    HFile file = FileOpen(name, FILE_FLAG_READ, nullptr);
    if (file == nullptr) return 0;
    uint32_t length = 0;
    const char16_t* text = FileReadText(file, &length);
    // The parse result is dropped, so a return of 1 means only that the file opened.
    ProfileParseText(profile, text, length);
    FileUnlockData(file, text);
    HandleClose(file);
    return 1;
}

uint32_t ProfileSave(HProfile profile, const char16_t* name) {
    ASSERTMSG(name != nullptr, "Profile: name");
    Array<char16_t> text;
    ProfileSaveText(profile, text);
    // Little-endian bytes, field by field.
    Array<uint8_t> bytes;
    // Two bytes per character, low byte first: 0xFEFF is stored as FF FE.
    bytes.GrowCount(text.Count() * 2);
    for (uint32_t i = 0; i < text.Count(); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
    HFile file = FileOpen(name, FILE_FLAG_WRITE | FILE_FLAG_REPLACE, nullptr);
    if (file == nullptr) return 0;
    uint32_t ok = FileWrite(file, bytes.Data(), bytes.Count());
    HandleClose(file);
    return ok;
}
