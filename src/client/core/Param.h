#pragma once
// The client's command-line options: one process-wide store reached by fixed
// index, filled once at start-up from the command line. Flags are indexes
// 0-34, strings (at most 259 characters) 35-46, numbers 47-49.

#include <cstdint>

#include "Base/rtl/Token.h"

constexpr uint32_t PARAM_FLAG_COUNT = 35;
constexpr uint32_t PARAM_STRING_FIRST = 35;
constexpr uint32_t PARAM_STRING_COUNT = 12;
constexpr uint32_t PARAM_NUMBER_FIRST = 47;
constexpr uint32_t PARAM_NUMBER_COUNT = 3;
constexpr uint32_t PARAM_STRING_CHARS = 260;

// Option kinds of the table rows (the parser's type words).
enum : uint32_t {
    PARAM_KIND_FLAG = 0,
    PARAM_KIND_STRING = 0x300,
    PARAM_KIND_NUMBER = 0x400,
};

// Indexes of the store.
enum : uint32_t {
    PARAM_BMP = 1,
    PARAM_DIAG = 3,
    PARAM_DSOUND = 4,
    PARAM_IMAGE = 5,
    PARAM_DX8 = 6,
    PARAM_NOFQDN = 8,
    PARAM_FQDN = 9,
    PARAM_LODFULL = 11,
    PARAM_MUTE = 13,
    PARAM_NOSHADERS = 16,
    PARAM_NOSOUND = 17,
    PARAM_NOUI = 18,
    PARAM_PERF = 19,
    PARAM_OLDAUTH = 20,
    PARAM_MCE = 22,
    PARAM_REPAIR = 23,
    PARAM_RESETMAP = 24,
    PARAM_SNDASIO = 25,
    PARAM_SNDFASTBUF = 26,
    PARAM_SNDWINMM = 27,
    PARAM_UNINSTALL = 30,
    PARAM_UPDATE = 31,
    PARAM_NEWAUTH = 32,
    PARAM_WINDOWED = 33,
    PARAM_EXIT = 34,
    PARAM_AUTHSRV = 36,
    PARAM_CHARACTER = 37,
    PARAM_EMAIL = 38,
    PARAM_MAP = 39,
    PARAM_PORTALDLL = 44,
    PARAM_PORTAL = 45,
    PARAM_PASSWORD = 41,
    PARAM_PORT = 47,
    PARAM_FPS = 48,
};

// One row of the option table; the parser reads the same three words.
using ParamOption = CmdOptionDecl;

constexpr uint32_t PARAM_OPTION_COUNT = 34;
const ParamOption* ParamGetOptionTable();

// Parses the process command line into the store, once; later calls do nothing.
void ParamParse();
// Empties the store; the next ParamParse parses again (tests).
void ParamShutdown();
uint32_t ParamGetFlag(uint32_t index);
uint32_t ParamSetFlag(uint32_t index, uint32_t value);
const char16_t* ParamGetString(uint32_t index);
uint32_t ParamGetNumber(uint32_t index);
// Overwrites a string option with zeros (a secret that has been handed on).
void ParamWipeString(uint32_t index);

// What the process's own copy of its command line must lose once it is
// parsed, since an update passes that copy on and a crash report may hold
// it: ranges [start, end) in 16-bit units of the line, each "password" switch
// with its value and, when the parse stopped at a problem, everything from
// there on (a password typed with a blank leaves its second half as a
// surplus word); an end of PARAM_SPAN_TO_END runs to the end of the line.
// Returns the number of ranges (at most PARAM_SECRET_SPANS).
constexpr uint32_t PARAM_SECRET_SPANS = 16;
constexpr uint32_t PARAM_SPAN_TO_END = 0xFFFFFFFFu;
uint32_t ParamGetSecretSpans(uint32_t* starts, uint32_t* ends);
