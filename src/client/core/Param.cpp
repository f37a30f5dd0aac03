/*
 * Parses the command line once into a static store of flags, strings and numbers and serves them
 * by index. ParamParse hands the option table to the parser, records where passwords stood in the
 * line, then copies each row's value into the array its kind selects. The getters check the index
 * against the range of their kind and read the array, so before ParamParse they return zeros and
 * empty strings. ParamGetSecretSpans gives out the recorded ranges for erasing, and
 * ParamWipeString clears a stored string.
 */
#include "client/core/Param.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"

namespace {

// Each row's id is both the parser's key and the store index, so it must lie in the index range of
// its kind; ParamParse asserts this. Row order does not follow the ids.
const ParamOption kOptions[PARAM_OPTION_COUNT] = {
    {PARAM_KIND_STRING, u"authsrv", PARAM_AUTHSRV},
    {PARAM_KIND_FLAG, u"bmp", PARAM_BMP},
    {PARAM_KIND_STRING, u"character", PARAM_CHARACTER},
    {PARAM_KIND_FLAG, u"diag", PARAM_DIAG},
    {PARAM_KIND_FLAG, u"dsound", PARAM_DSOUND},
    {PARAM_KIND_FLAG, u"dx8", PARAM_DX8},
    {PARAM_KIND_STRING, u"email", PARAM_EMAIL},
    {PARAM_KIND_FLAG, u"exit", PARAM_EXIT},
    {PARAM_KIND_NUMBER, u"fps", PARAM_FPS},
    {PARAM_KIND_FLAG, u"fqdn", PARAM_FQDN},
    {PARAM_KIND_FLAG, u"lodfull", PARAM_LODFULL},
    {PARAM_KIND_FLAG, u"image", PARAM_IMAGE},
    {PARAM_KIND_STRING, u"map", PARAM_MAP},
    {PARAM_KIND_FLAG, u"mce", PARAM_MCE},
    {PARAM_KIND_FLAG, u"mute", PARAM_MUTE},
    {PARAM_KIND_FLAG, u"newauth", PARAM_NEWAUTH},
    {PARAM_KIND_FLAG, u"oldauth", PARAM_OLDAUTH},
    {PARAM_KIND_STRING, u"password", PARAM_PASSWORD},
    {PARAM_KIND_FLAG, u"perf", PARAM_PERF},
    {PARAM_KIND_NUMBER, u"port", PARAM_PORT},
    {PARAM_KIND_STRING, u"portal", PARAM_PORTAL},
    {PARAM_KIND_STRING, u"portaldll", PARAM_PORTALDLL},
    {PARAM_KIND_FLAG, u"repair", PARAM_REPAIR},
    {PARAM_KIND_FLAG, u"resetmap", PARAM_RESETMAP},
    {PARAM_KIND_FLAG, u"nofqdn", PARAM_NOFQDN},
    {PARAM_KIND_FLAG, u"noshaders", PARAM_NOSHADERS},
    {PARAM_KIND_FLAG, u"nosound", PARAM_NOSOUND},
    {PARAM_KIND_FLAG, u"noui", PARAM_NOUI},
    {PARAM_KIND_FLAG, u"sndasio", PARAM_SNDASIO},
    {PARAM_KIND_FLAG, u"sndfastbuf", PARAM_SNDFASTBUF},
    {PARAM_KIND_FLAG, u"sndwinmm", PARAM_SNDWINMM},
    {PARAM_KIND_FLAG, u"uninstall", PARAM_UNINSTALL},
    {PARAM_KIND_FLAG, u"update", PARAM_UPDATE},
    {PARAM_KIND_FLAG, u"windowed", PARAM_WINDOWED},
};

// The store: filled once by ParamParse, emptied by ParamShutdown.
struct ParamState {
    uint32_t flags[PARAM_FLAG_COUNT];
    char16_t strings[PARAM_STRING_COUNT][PARAM_STRING_CHARS];
    uint32_t numbers[PARAM_NUMBER_COUNT];
    bool parsed;
    // Number of used entries in the two arrays below; entry i of both forms one range.
    uint32_t spanCount;
    uint32_t spanStart[PARAM_SECRET_SPANS];
    uint32_t spanEnd[PARAM_SECRET_SPANS];
};
ParamState s_param;

// The first problem that stops the parse (an unknown option, an unreadable
// response file, a surplus word); a bad value alone does not stop it.
struct IParseStop {
    char16_t text[PARAM_STRING_CHARS];
};

void pOnError(const char16_t* message, uint32_t code, const char16_t* arg1, const char16_t*,
              void* param) {
    auto* stop = static_cast<IParseStop*>(param);
    // A filled text marks that a stop is already recorded, so the first problem wins.
    if (code == CMD_ERR_INVALID_VALUE || stop->text[0] != 0) return;
    if (code != CMD_ERR_INVALID_ARGUMENT) {
        StrCopyW(stop->text, message, PARAM_STRING_CHARS);
        return;
    }
    // Only the option's name: a value glued to a mistyped option (a
    // password, say) stays out of the log.
    uint32_t n = 0;
    while (arg1[n] != 0 && arg1[n] != u'=' && arg1[n] != u':' && n + 1 < PARAM_STRING_CHARS) ++n;
    // For pasword=abc the scan ends at the equals sign and the text reads "unknown option
    // pasword".
    StrPrintfW(stop->text, PARAM_STRING_CHARS, u"unknown option %.*s", static_cast<int>(n), arg1);
}

bool pIsString(uint32_t index) {
    return index >= PARAM_STRING_FIRST && index < PARAM_STRING_FIRST + PARAM_STRING_COUNT;
}

bool pIsNumber(uint32_t index) {
    return index >= PARAM_NUMBER_FIRST && index < PARAM_NUMBER_FIRST + PARAM_NUMBER_COUNT;
}

}  // namespace

const ParamOption* ParamGetOptionTable() { return kOptions; }

void ParamParse() {
    if (s_param.parsed) return;
    // Set on entry, so later calls return above and the range list is built once.
    s_param.parsed = true;
    HCmdParser parser = CmdParserCreate(kOptions, PARAM_OPTION_COUNT);
    ASSERTMSG(parser != nullptr, "Param: no option parser");
    // Problems on the command line leave the options they concern at their
    // defaults; a problem that stops the parse is named in the log.
    IParseStop stop{};
    const bool parsedWhole = CmdParserParse(parser, nullptr, pOnError, nullptr, &stop) != 0;
    if (!parsedWhole)
        LogPrintfW(kLogError, u"Param: the command line stops at a problem: %s", stop.text);
    // Where the line held the password; past the last room, everything from
    // the first range that does not fit goes.
    uint32_t& n = s_param.spanCount;
    uint32_t start = 0, end = 0;
    for (uint32_t k = 0; CmdParserGetSpan(parser, PARAM_PASSWORD, k, &start, &end); ++k) {
        // The sixteenth range is the last with room, so it is stretched to the end of the line and
        // covers whatever follows it.
        if (n + 1 == PARAM_SECRET_SPANS) end = PARAM_SPAN_TO_END;
        s_param.spanStart[n] = start;
        s_param.spanEnd[n++] = end;
        if (end == PARAM_SPAN_TO_END) break;
    }
    // With n at its limit the last range already runs to the end, so no tail range is needed.
    if (!parsedWhole && n < PARAM_SECRET_SPANS) {
        s_param.spanStart[n] = CmdParserGetStop(parser);
        s_param.spanEnd[n++] = PARAM_SPAN_TO_END;
    }
    for (const ParamOption& row : kOptions) {
        switch (row.flags) {
            case PARAM_KIND_FLAG:
                ASSERTMSG(row.id < PARAM_FLAG_COUNT, "Param: flag index");
                s_param.flags[row.id] = CmdParserGetFlag(parser, row.id);
                break;
            case PARAM_KIND_STRING:
                ASSERTMSG(pIsString(row.id), "Param: string index");
                // Indexes are rebased to the array: PARAM_PASSWORD is 41, and 41 - 35 puts it in
                // slot 6.
                StrCopyW(s_param.strings[row.id - PARAM_STRING_FIRST],
                         CmdParserGetString(parser, row.id), PARAM_STRING_CHARS);
                break;
            case PARAM_KIND_NUMBER:
                ASSERTMSG(pIsNumber(row.id), "Param: number index");
                s_param.numbers[row.id - PARAM_NUMBER_FIRST] = CmdParserGetNumber(parser, row.id);
                break;
            default:
                ASSERTMSG(false, "Param: option kind");
        }
    }
    HandleClose(parser);
}

// Clears the parsed mark as well as the values and ranges, which is what lets ParamParse run
// again.
void ParamShutdown() { s_param = ParamState{}; }

uint32_t ParamGetFlag(uint32_t index) {
    ASSERTMSG(index < PARAM_FLAG_COUNT, "Param: flag index");
    return s_param.flags[index];
}

uint32_t ParamSetFlag(uint32_t index, uint32_t value) {
    ASSERTMSG(index < PARAM_FLAG_COUNT, "Param: flag index");
    s_param.flags[index] = value;
    return 1;
}

// The pointer leads into the store itself, so ParamWipeString and ParamShutdown empty the text
// under a caller that kept it.
const char16_t* ParamGetString(uint32_t index) {
    ASSERTMSG(pIsString(index), "Param: string index");
    return s_param.strings[index - PARAM_STRING_FIRST];
}

uint32_t ParamGetNumber(uint32_t index) {
    ASSERTMSG(pIsNumber(index), "Param: number index");
    return s_param.numbers[index - PARAM_NUMBER_FIRST];
}

// The caller's arrays must hold PARAM_SECRET_SPANS entries each, since no size is passed.
uint32_t ParamGetSecretSpans(uint32_t* starts, uint32_t* ends) {
    for (uint32_t i = 0; i < s_param.spanCount; ++i) {
        starts[i] = s_param.spanStart[i];
        ends[i] = s_param.spanEnd[i];
    }
    return s_param.spanCount;
}

void ParamWipeString(uint32_t index) {
    ASSERTMSG(pIsString(index), "Param: string index");
    // Wipes all 260 units, 520 bytes, so nothing is left behind the terminator.
    MemWipe(s_param.strings[index - PARAM_STRING_FIRST], PARAM_STRING_CHARS * sizeof(char16_t));
}
