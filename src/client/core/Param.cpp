#include "client/core/Param.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Str.h"

namespace IParam {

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

uint32_t s_flags[PARAM_FLAG_COUNT];
char16_t s_strings[PARAM_STRING_COUNT][PARAM_STRING_CHARS];
uint32_t s_numbers[PARAM_NUMBER_COUNT];
bool s_parsed;

bool pIsString(uint32_t index) {
    return index >= PARAM_STRING_FIRST && index < PARAM_STRING_FIRST + PARAM_STRING_COUNT;
}

bool pIsNumber(uint32_t index) {
    return index >= PARAM_NUMBER_FIRST && index < PARAM_NUMBER_FIRST + PARAM_NUMBER_COUNT;
}

}  // namespace IParam

using namespace IParam;

const ParamOption* ParamGetOptionTable() {
    return kOptions;
}

void ParamParse() {
    if (s_parsed)
        return;
    s_parsed = true;
    HCmdParser parser = CmdParserCreate(kOptions, PARAM_OPTION_COUNT);
    if (parser == nullptr)
        EdAssertFailed("parser", "Param", 120);
    // Problems on the command line leave the options they concern at their
    // defaults; the parser reports nothing without an error procedure.
    CmdParserParse(parser, nullptr, nullptr, nullptr, nullptr);
    for (const ParamOption& row : kOptions) {
        switch (row.flags) {
        case PARAM_KIND_FLAG:
            if (row.id >= PARAM_FLAG_COUNT)
                EdAssertFailed("index", "Param", 137);
            s_flags[row.id] = CmdParserGetFlag(parser, row.id);
            break;
        case PARAM_KIND_STRING:
            if (!pIsString(row.id))
                EdAssertFailed("index", "Param", 142);
            StrCopyW(s_strings[row.id - PARAM_STRING_FIRST], CmdParserGetString(parser, row.id),
                     PARAM_STRING_CHARS);
            break;
        case PARAM_KIND_NUMBER:
            if (!pIsNumber(row.id))
                EdAssertFailed("index", "Param", 151);
            s_numbers[row.id - PARAM_NUMBER_FIRST] = CmdParserGetNumber(parser, row.id);
            break;
        default:
            EdAssertFailed("kind", "Param", 155);
        }
    }
    HandleClose(parser);
}

uint32_t ParamGetFlag(uint32_t index) {
    if (index >= PARAM_FLAG_COUNT)
        EdAssertFailed("index", "Param", 171);
    return s_flags[index];
}

uint32_t ParamSetFlag(uint32_t index, uint32_t value) {
    if (index >= PARAM_FLAG_COUNT)
        EdAssertFailed("index", "Param", 177);
    s_flags[index] = value;
    return 1;
}

const char16_t* ParamGetString(uint32_t index) {
    if (!pIsString(index))
        EdAssertFailed("index", "Param", 184);
    return s_strings[index - PARAM_STRING_FIRST];
}

uint32_t ParamGetNumber(uint32_t index) {
    if (!pIsNumber(index))
        EdAssertFailed("index", "Param", 190);
    return s_numbers[index - PARAM_NUMBER_FIRST];
}
