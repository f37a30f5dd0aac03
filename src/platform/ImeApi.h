#pragma once
// What the input-method logic needs of the system: IMM32 on the game
// window's current input context, a few keyboard and locale queries, the
// Chinese input method's own file and private data, and the Text Services
// Framework client. The Windows binding fills the table from IMM32 loaded by
// name; tests fill it with stand-ins that replay recorded input methods.
// Every slot may be null: a missing slot answers 0, false or nothing.

#include <cstdint>

struct OsInputMsg;

// IMM32 codes the portable logic reads or passes on.
enum : uint32_t {
    IME_GCS_COMPSTR = 0x0008,
    IME_GCS_COMPATTR = 0x0010,
    IME_GCS_COMPCLAUSE = 0x0020,
    IME_GCS_CURSORPOS = 0x0080,
    IME_GCS_RESULTSTR = 0x0800,
    IME_NI_CLOSECANDIDATE = 0x11,
    IME_NI_SELECTCANDIDATESTR = 0x12,
    IME_NI_COMPOSITIONSTR = 0x15,
    IME_NI_SETCANDIDATE_PAGESTART = 0x16,
    IME_CPS_COMPLETE = 1,
    IME_CPS_CANCEL = 4,
};

struct ImeImmApi {
    // --- IMM32 on the window's current input context (taken and released per call)
    // As ImmGetCompositionStringW: bytes of the value; null buffer asks the size; <0 error.
    int32_t (*compositionString)(uintptr_t window, uint32_t index, void* buffer, uint32_t bytes);
    // As ImmGetCandidateListW: the CANDIDATELIST bytes; null buffer asks the size.
    uint32_t (*candidateList)(uintptr_t window, uint32_t index, void* buffer, uint32_t bytes);
    bool (*hasContext)(uintptr_t window);
    bool (*openStatus)(uintptr_t window);
    uint32_t (*conversionMode)(uintptr_t window);
    uint32_t (*virtualKey)(uintptr_t window);
    // ImmNotifyIME on the program's private context.
    bool (*notify)(uint32_t action, uint32_t index, uint32_t value);

    // --- keyboard, window and locale
    uint32_t (*keyboardLayout)();  // GetKeyboardLayout(0)
    uint32_t (*windowStyle)(uintptr_t window);
    bool (*keyDown)(uint32_t vk);           // GetKeyState(vk) < 0
    bool (*keyToggled)(uint32_t vk);        // GetKeyState(vk) & 1
    uint32_t (*codePage)(uint32_t layout);  // ANSI code page of the layout's locale
    bool (*isLeadByte)(uint32_t codePage, uint8_t byte);
    // One character of an 8-bit string (1 or 2 bytes) in the code page.
    char16_t (*convertChar)(uint32_t codePage, const uint8_t* bytes, uint32_t count);
    void (*post)(const OsInputMsg* msg);  // into the input queue
    bool (*isNt)();

    // --- the Chinese input method's own file and private data
    // ImmGetIMEFileNameA of the layout; false when there is none.
    bool (*imeFileName)(uint32_t layout, char* out, uint32_t size);
    // The file version words (VS_FIXEDFILEINFO MS and LS); false without one.
    bool (*imeFileVersion)(const char* file, uint32_t* versionMs, uint32_t* versionLs);
    // Loads the reading functions of the layout's input method file.
    void (*loadReadingFunctions)(uint32_t layout);
    bool (*hasReadingString)();
    // The input method's GetReadingString on the window's context: the length
    // (with a null buffer, or the characters written), error index and orientation.
    uint32_t (*readingString)(uintptr_t window, char16_t* buffer, uint32_t size,
                              uint32_t* errorIndex, bool* vertical);
    void (*showReadingWindow)(uintptr_t window, bool show);
    // The context's private data: its address and size; unlockPrivate after.
    bool (*lockPrivate)(uintptr_t window, uintptr_t* address, uint32_t* size);
    void (*unlockPrivate)(uintptr_t window);
    // Reads process memory that the private data points into; false on a bad address.
    bool (*readMemory)(uintptr_t address, void* out, uint32_t bytes);
    // A value under HKEY_CURRENT_USER: its first byte; false when missing.
    bool (*registryFirstByte)(const char* key, const char* value, uint8_t* out);

    // --- engine switching (contexts and the TSF document focus)
    // A change of input language handed input to TSF (true) or IMM32 (false).
    void (*useEngine)(uintptr_t window, bool tsf, bool enabled);
    // An edit control gained (true) or lost text entry.
    void (*setEnabled)(uintptr_t window, bool enabled, bool tsf);

    // --- the Text Services Framework client (null without it)
    void (*ctfSetDocumentText)(const char16_t* text, uint32_t count);
    void (*ctfSetSelection)(uint32_t activeEnd, uint32_t a, uint32_t b);
    void (*ctfSetTextRect)(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void (*ctfSelectCandidate)(uint32_t index);
    void (*ctfAbortCandidates)();
    void (*ctfTerminateComposition)();
};
