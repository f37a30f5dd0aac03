#pragma once
// Command-token parser: parses a command line (the process's own or any
// text) against a caller's table of options and keeps the values for lookup
// by option id. Switches start with "-" or "/"; several flags may share one
// switch; values follow "=" or ":", are glued to the name or come in the next
// token; "@name" parses the 16-bit text of a response file in place.
//
// Command lines and response files are outside input: every problem in them
// goes to the error procedure and fails the parse, never an assertion.
// Misdeclared tables and lookups of undeclared ids are fatal.

#include <cstdint>

#include "Base/rtl/Handle.h"

// Option declaration flags.
enum : uint32_t {
    CMD_POS_MASK = 0xFF,   // position kind
    CMD_POS_NAMED = 0,     // a named switch
    CMD_POS_REQUIRED = 2,  // a required positional argument
                           // (any other value: optional positional)
    CMD_TYPE_SHIFT = 8,
    CMD_TYPE_MASK = 0xFF00,
    CMD_TYPE_FLAG = 0 << 8,
    CMD_TYPE_FLOAT = 1 << 8,
    CMD_TYPE_INT = 2 << 8,
    CMD_TYPE_STRING = 3 << 8,
    CMD_TYPE_UINT = 4 << 8,
    CMD_FLAG_DEFAULT_ON = 1u << 17,
    CMD_CASE_SENSITIVE = 1u << 24,
};

// Error codes handed to the error procedure.
enum : uint32_t {
    CMD_ERR_INVALID_ARGUMENT = 0,  // "Invalid argument: %s"
    CMD_ERR_INVALID_FILE = 1,      // "Invalid file: %s"
    CMD_ERR_INVALID_VALUE = 2,     // "Argument %s invalid value: %s"
    CMD_ERR_TOO_FEW = 3,           // "Too few arguments"
    CMD_ERR_TOO_MANY = 4,          // "Too many arguments: %s"
};
// A surplus word is named by its position ("#3": the third word parsed),
// never by its text, which may be half of a password typed with a blank.

struct CmdOptionDecl {
    uint32_t flags;
    const char16_t* name;  // null for positional entries
    uint32_t id;
};

struct CmdOption {
    uint32_t flags;
    const char16_t* name;
    uint32_t id;
    union {
        uint32_t u;           // flags and integers
        float f;              // floats
        const char16_t* str;  // strings
    } value;
    char16_t* owned;  // the owned copy of a string value
    uint32_t nameLength;
    uint32_t set;  // 1 once any value was stored
};

using HCmdParser = HHandle;

// Returns nonzero to accept a surplus positional token.
using CmdExtraArgProc = uint32_t (*)(const char16_t* token, void* param);
using CmdErrorProc = void (*)(const char16_t* message, uint32_t code, const char16_t* arg1,
                              const char16_t* arg2, void* param);

HCmdParser CmdParserCreate(const CmdOptionDecl* decls, uint32_t count);
// 1 on success, 0 on failure. A null text parses the process command line
// without its first token (the program path).
uint32_t CmdParserParse(HCmdParser handle, CmdExtraArgProc extraProc, CmdErrorProc errorProc,
                        const char16_t* text, void* param);
const CmdOption* CmdParserFindOption(HCmdParser handle, uint32_t id);
uint32_t CmdParserGetFlag(HCmdParser handle, uint32_t id);
const char16_t* CmdParserGetString(HCmdParser handle, uint32_t id);
uint32_t CmdParserGetNumber(HCmdParser handle, uint32_t id);

// Where the last parse took values from its text (the whole process command
// line when the text was null), so that a secret can be erased from it: the
// nth range [start, end) that gave option id a value, the switch with a value
// in the next word included, with the blanks before them. False past the
// last; values read from response files have none.
bool CmdParserGetSpan(HCmdParser handle, uint32_t id, uint32_t n, uint32_t* start, uint32_t* end);
// Where the last parse stopped at a problem: the offset of the word it
// stopped at (with the blanks before it); the text's length when the parse
// went through to its end.
uint32_t CmdParserGetStop(HCmdParser handle);

// Where the process command line and response files come from. The platform
// layer installs the command line of the process; tests install their own.
using CmdGetLineProc = const char16_t* (*)();
void CmdSetProcessLineProc(CmdGetLineProc proc);

// Reads a whole response file into a heap block (freed with MemFree);
// returns false when the file cannot be read. The default reads it through
// the files-by-id layer (FileOpen), so the name reaches the disk provider
// as 16-bit text.
using CmdReadFileProc = bool (*)(const char16_t* name, uint8_t** data, uint32_t* bytes);
void CmdSetReadFileProc(CmdReadFileProc proc);

// Response files may name further response files down to this depth; a
// deeper one (a file naming itself) is reported as an invalid file.
constexpr uint32_t CMD_MAX_RESPONSE_DEPTH = 8;
// Largest response file read (bytes).
constexpr uint32_t CMD_MAX_RESPONSE_BYTES = 1u << 20;
