// A response file of arbitrary bytes, read by the parser's own reader
// through the file layer; the file may name itself down to the depth limit.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/Token.h"
#include "FuzzMemDisk.h"

namespace {

const CmdOptionDecl kOptions[] = {
    {CMD_TYPE_FLAG, u"dx8", 1},        {CMD_TYPE_UINT, u"fps", 2},
    {CMD_TYPE_STRING, u"email", 3},    {CMD_TYPE_FLAG | CMD_FLAG_DEFAULT_ON, u"sound", 4},
    {CMD_TYPE_INT, u"level", 5},       {CMD_TYPE_FLOAT, u"scale", 6},
    {1 | CMD_TYPE_STRING, nullptr, 7},
};

uint32_t pAcceptSome(const char16_t* token, void*) { return token[0] == u'x'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x8000) return 0;
    fuzzdisk::Serve(data, size);
    HCmdParser h = CmdParserCreate(kOptions, sizeof(kOptions) / sizeof(kOptions[0]));
    CmdParserParse(h, pAcceptSome, nullptr, u"@args.rsp", nullptr);
    const char16_t* s = CmdParserGetString(h, 3);
    if (s == nullptr) __builtin_trap();
    CmdParserGetNumber(h, 2);
    HandleClose(h);
    return 0;
}
