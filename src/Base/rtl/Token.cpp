/*
 * Parses a command line into declared options and reports bad input through a callback.
 * CmdParserCreate turns the declarations into records; CmdParserParse then walks the words,
 * offering each to a waiting option, a switch, a response file, the next positional option and the
 * extra-argument callback, in that order. pStore converts a value and notes which range of the
 * text gave it. Response files run through the same word loop with the same ParseState, so a
 * waiting option and the positional progress carry across file boundaries. The getters read the
 * records afterwards.
 */
#include "Base/rtl/Token.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"

namespace ICmd {

const char16_t kArgDelims[] = u" \"\t\r\n\x1A";
// These also end one part of a switch word, so -a/b can name two options in one word.
const char16_t kSwitchDelims[] = u" \"\t\r\n\x1A-/=:+";
const char16_t kEmpty[] = u"";

bool pIsIn(char16_t c, const char16_t* set) {
    if (c == 0) return false;
    for (; *set; ++set) {
        if (*set == c) return true;
    }
    return false;
}

// The parser's texts may hold a password (a value, or a mistyped option
// with its value): every block it frees is wiped first.
void pFreeWiped(void* block) {
    if (!block) return;
    MemWipe(block, MemSize(block));
    MemFree(block);
}

constexpr uint32_t kNoOffset = 0xFFFFFFFFu;

// A range of the parsed text that gave an option its value.
struct CmdSpan {
    uint32_t id;
    uint32_t start;
    uint32_t end;
};

class CCmdParser : public CRefObject {
public:
    ~CCmdParser() override {
        for (CmdOption& o : options) pFreeWiped(o.owned);
    }
    Array<CmdOption> options;
    Array<uint32_t> index;  // id -> record number
    uint32_t requiredCount = 0;
    Array<uint32_t> positional;  // required, then optional, in declaration order
    // Of the last parse: the ranges of the text that gave values, and where it stopped.
    Array<CmdSpan> spans;
    uint32_t stop = 0;
};

struct ParseState {
    CCmdParser* parser;
    CmdExtraArgProc extraProc;
    CmdErrorProc errorProc;
    void* param;
    // Record number of the option that takes the next word as its value, or -1.
    int32_t pending;
    uint32_t positionalTaken;
    uint32_t depth;
    const char16_t* base = nullptr;  // the text offsets count from
    uint32_t words = 0;              // words read so far, response files included
    // The word being parsed at the top level (kNoOffset inside a response
    // file), and where the switch of the pending option began.
    uint32_t wordStart = kNoOffset;
    uint32_t wordEnd = kNoOffset;
    uint32_t pendingStart = kNoOffset;
};

const char16_t* pDefaultLine() { return kEmpty; }

// Response files open through the files-by-id layer, whose disk provider
// opens the 16-bit name as it stands.
bool pDefaultReadFile(const char16_t* name, uint8_t** data, uint32_t* bytes) {
    if (name[0] == 0) return false;
    // A name that would read as an archive id is a path in the current folder.
    char16_t path[FILE_PATH_CHARS];
    if (FileNameToId(name) != 0) {
        StrPrintfW(path, FILE_PATH_CHARS, u"./%s", name);
        name = path;
    }
    HFile file = FileOpen(name, FILE_FLAG_READ, nullptr);
    if (file == nullptr) return false;
    uint32_t size = 0;
    const void* content = FileLockData(file, &size);
    bool ok = content != nullptr && size <= CMD_MAX_RESPONSE_BYTES;
    if (ok) {
        // The content is copied because it is unlocked and its file closed before returning. The
        // extra byte keeps the request above zero for an empty file. The caller frees the block.
        uint8_t* block = static_cast<uint8_t*>(MemAlloc(size + 1, 0, "Cmd", 420));
        MemCopy(block, content, size);
        *data = block;
        *bytes = size;
    }
    FileUnlockData(file, content);
    HandleClose(file);
    return ok;
}

CmdGetLineProc s_getLine = pDefaultLine;
CmdReadFileProc s_readFile = pDefaultReadFile;

CCmdParser* pGet(HCmdParser handle, int32_t line) {
    CCmdParser* p = HandleGetAs<CCmdParser>(handle, HANDLE_KEY_CMDPARSER);
    ASSERTMSG(p != nullptr, "Cmd: handle");
    return p;
}

uint32_t pType(const CmdOption& o) { return o.flags & CMD_TYPE_MASK; }

bool pEqualN(const char16_t* a, const char16_t* b, uint32_t n, bool caseSensitive) {
    if (n == 0) return true;
    return (caseSensitive ? StrCmpW(a, b, n) : StrCmpIW(a, b, n)) == 0;
}

void pError(ParseState& st, uint32_t code, const char16_t* arg1, const char16_t* arg2) {
    static const char16_t* const kFormats[] = {
        u"Invalid argument: %s", u"Invalid file: %s",       u"Argument %s invalid value: %s",
        u"Too few arguments",    u"Too many arguments: %s",
    };
    // kFormats is indexed by code, so its order has to follow the CMD_ERR_ values up to
    // CMD_ERR_TOO_MANY.
    ASSERTMSG(code <= CMD_ERR_TOO_MANY, "Cmd: code");
    if (st.errorProc == nullptr) return;
    char16_t position[16];
    // This error names the word by its position: the third word read gives #3, words from response
    // files counted.
    if (code == CMD_ERR_TOO_MANY) {
        StrPrintfW(position, 16, u"#%u", st.words);
        arg1 = position;
    }
    if (arg1 == nullptr) arg1 = kEmpty;
    if (arg2 == nullptr) arg2 = kEmpty;
    // 256 leaves room for the fixed text of the longest format and the terminator.
    uint32_t n = StrLenW(arg1) + StrLenW(arg2) + 256;
    auto* message = static_cast<char16_t*>(MemAlloc(n * sizeof(char16_t), 0, "Cmd", 157));
    StrPrintfW(message, n, kFormats[code], arg1, arg2);
    // The message is wiped and freed right after the call, so the callback has to copy what it
    // wants to keep.
    st.errorProc(message, code, arg1, arg2, st.param);
    pFreeWiped(message);
}

// Stores a value text into an option. A bad value is reported and parsing
// goes on.
void pStore(ParseState& st, uint32_t record, const char16_t* text) {
    CmdOption& o = st.parser->options[record];
    // Set even when the value turns out bad; the option then keeps its previous value.
    o.set = 1;
    // An option that waited for its value gets one span, from the start of its switch to the end
    // of the value word. A value read inside a response file leaves no span.
    if (st.wordStart != kNoOffset) {
        const uint32_t start = st.pendingStart != kNoOffset ? st.pendingStart : st.wordStart;
        st.parser->spans.Append(CmdSpan{o.id, start, st.wordEnd});
    }
    bool bad = false;
    switch (pType(o)) {
        case CMD_TYPE_FLAG:
            // + turns the flag on and - turns it off. Empty text gives the opposite of the
            // declared default, so a bare CMD_FLAG_DEFAULT_ON flag becomes 0.
            if (text[0] == u'+' && text[1] == 0)
                o.value.u = 1;
            else if (text[0] == u'-' && text[1] == 0)
                o.value.u = 0;
            else if (text[0] == 0)
                o.value.u = (o.flags & CMD_FLAG_DEFAULT_ON) ? 0 : 1;
            else
                bad = true;
            break;
        case CMD_TYPE_STRING:
            pFreeWiped(o.owned);
            o.owned = StrDupW(text);
            o.value.str = o.owned;
            break;
        case CMD_TYPE_INT:
        case CMD_TYPE_UINT:
        case CMD_TYPE_FLOAT: {
            const char16_t* end = text;
            uint32_t u = 0;
            float f = 0;
            if (pType(o) == CMD_TYPE_INT)
                u = static_cast<uint32_t>(StrToIntW(text, &end));
            else if (pType(o) == CMD_TYPE_UINT)
                u = StrToUintW(text, &end, 0);
            else
                f = static_cast<float>(StrToFloatW(text, &end));
            // The whole text has to be a number: 12x stops at the x and is reported.
            if (*end != 0) {
                bad = true;
            } else if (pType(o) == CMD_TYPE_FLOAT) {
                o.value.f = f;
            } else {
                o.value.u = u;
            }
            break;
        }
        default:
            EdAssertFailed("Cmd: Unknown option type", __FILE__, __LINE__);
    }
    if (bad) pError(st, CMD_ERR_INVALID_VALUE, o.name, text);
}

// The named option whose name (after the p characters it shares with the
// option matched just before) starts text, longest first; -1 when none.
int32_t pMatch(const CCmdParser* parser, const char16_t* text, uint32_t textLen, int32_t prev,
               uint32_t* consumed) {
    // Lets names with a common stem run together. With flags ab and ac and the text abc, ab is
    // matched first; for the remaining c, p = 2 finds nothing and p = 1 finds ac, whose rest after
    // the a is c. At p = 0 whole names are tried.
    const Array<CmdOption>& options = parser->options;
    uint32_t prevLen = prev >= 0 ? options[static_cast<uint32_t>(prev)].nameLength : 0;
    for (int32_t p = static_cast<int32_t>(prevLen); p >= 0; --p) {
        uint32_t plen = static_cast<uint32_t>(p);
        int32_t best = -1;
        uint32_t bestLen = 0;
        for (uint32_t i = 0; i < options.Count(); ++i) {
            const CmdOption& o = options[i];
            if ((o.flags & CMD_POS_MASK) != CMD_POS_NAMED) continue;
            bool cs = (o.flags & CMD_CASE_SENSITIVE) != 0;
            if (plen > 0) {
                if (o.nameLength <= plen ||
                    !pEqualN(o.name, options[static_cast<uint32_t>(prev)].name, plen, cs))
                    continue;
            }
            uint32_t remLen = o.nameLength - plen;
            if (remLen == 0 || remLen > textLen || (best >= 0 && remLen <= bestLen)) continue;
            if (!pEqualN(o.name + plen, text, remLen, cs)) continue;
            best = static_cast<int32_t>(i);
            bestLen = remLen;
            if (remLen == textLen) break;
        }
        if (best >= 0) {
            *consumed = bestLen;
            return best;
        }
    }
    return -1;
}

// Parses the text of a switch token after its prefix. The token buffer is
// the caller's and may be cut into.
bool pParseSwitch(ParseState& st, char16_t* body) {
    // Works through parts ended by a switch delimiter, each holding one or more options run
    // together. False means an error was reported; options earlier in the same word may already
    // have been stored by then.
    const CCmdParser* parser = st.parser;
    uint32_t len = StrLenW(body);
    uint32_t pos = 0;
    int32_t last = -1;
    while (pos < len) {
        uint32_t partEnd = pos;
        while (partEnd < len && !pIsIn(body[partEnd], kSwitchDelims)) ++partEnd;
        uint32_t cur = pos;
        int32_t prev = -1;
        int32_t matched = -1;
        while (cur < partEnd) {
            uint32_t consumed = 0;
            int32_t idx = pMatch(parser, body + cur, partEnd - cur, prev, &consumed);
            if (idx < 0) {
                pError(st, CMD_ERR_INVALID_ARGUMENT, body + cur, nullptr);
                return false;
            }
            cur += consumed;
            matched = prev = last = idx;
            // A flag can be followed at once by another option, as in -vx with flags v and x;
            // another type takes the rest of the part as its value, as in -n5.
            if (cur == partEnd ||
                pType(parser->options[static_cast<uint32_t>(idx)]) != CMD_TYPE_FLAG)
                break;
            // A flag with more text behind it is set as if given bare.
            pStore(st, static_cast<uint32_t>(idx), kEmpty);
        }
        pos = partEnd;
        char16_t next = pos < len ? body[pos] : 0;
        // Everything after = or : is the value, delimiters included, so -n=-5 stores -5, while
        // -n-5 is split at the second dash.
        if (next == u'=' || next == u':') {
            if (last < 0) {
                pError(st, CMD_ERR_INVALID_ARGUMENT, body + pos, nullptr);
                return false;
            }
            st.pending = -1;
            pStore(st, static_cast<uint32_t>(last), body + pos + 1);
            return true;
        }
        if (matched >= 0) {
            uint32_t rec = static_cast<uint32_t>(matched);
            if (pType(parser->options[rec]) != CMD_TYPE_FLAG) {
                if (cur < partEnd) {
                    // Cut only for the store and then restored, since later parts and, after a
                    // failure, pParseText still read the buffer.
                    char16_t saved = body[partEnd];
                    body[partEnd] = 0;
                    pStore(st, rec, body + cur);
                    body[partEnd] = saved;
                } else {
                    // The part holds no value, so the next word becomes the value, unless a later
                    // part of this switch replaces or clears the waiting option.
                    st.pending = matched;
                    st.pendingStart = st.wordStart;
                }
            } else if (next == u'+' || next == u'-') {
                // In -f+ or -f- the sign belongs to the flag, so it is stepped over before the
                // next part begins.
                const char16_t suffix[2] = {next, 0};
                pStore(st, rec, suffix);
                ++pos;
                continue;
            } else {
                pStore(st, rec, kEmpty);
            }
        }
        if (pos < len) ++pos;  // the delimiter that ended the part
    }
    return true;
}

uint32_t pParseText(ParseState& st, const char16_t* text);

uint32_t pParseResponseFile(ParseState& st, const char16_t* name) {
    // The limit stops files that name themselves or each other.
    if (st.depth >= CMD_MAX_RESPONSE_DEPTH) {
        pError(st, CMD_ERR_INVALID_FILE, name, nullptr);
        return 0;
    }
    uint8_t* data = nullptr;
    uint32_t bytes = 0;
    if (!s_readFile(name, &data, &bytes)) {
        pError(st, CMD_ERR_INVALID_FILE, name, nullptr);
        return 0;
    }
    // The text is 16-bit little-endian behind the byte-order mark; anything
    // else is not a response file.
    if (bytes < 2 || data[0] != 0xFF || data[1] != 0xFE) {
        pFreeWiped(data);
        pError(st, CMD_ERR_INVALID_FILE, name, nullptr);
        return 0;
    }
    // An odd last byte is dropped: 7 bytes give (7 - 2) / 2 = 2 units.
    uint32_t units = (bytes - 2) / 2;
    auto* text = static_cast<char16_t*>(MemAlloc((units + 1) * sizeof(char16_t), 0, "Cmd", 425));
    for (uint32_t i = 0; i < units; ++i)
        text[i] = static_cast<char16_t>(data[2 + 2 * i] | (data[3 + 2 * i] << 8));
    text[units] = 0;
    pFreeWiped(data);
    ++st.depth;
    uint32_t result = pParseText(st, text);
    --st.depth;
    pFreeWiped(text);
    return result;
}

uint32_t pParseText(ParseState& st, const char16_t* text) {
    uint32_t n = StrLenW(text) + 1;
    auto* token = static_cast<char16_t*>(MemAlloc(n * sizeof(char16_t), 0, "Cmd", 690));
    const char16_t* cursor = text;
    uint32_t result = 1;
    const bool top = st.depth == 0;
    for (;;) {
        const char16_t* before = cursor;
        if (!result || !StrTokenW(&cursor, token, n, kArgDelims)) break;
        ++st.words;
        if (top) {
            // The range runs from where the previous read stopped to where this one did, so it
            // includes any delimiters passed over in between.
            st.wordStart = static_cast<uint32_t>(before - st.base);
            st.wordEnd = static_cast<uint32_t>(cursor - st.base);
        }
        // Tested first, so that a waiting option takes the word as it stands, even one that begins
        // with -, / or @.
        if (st.pending >= 0) {
            uint32_t rec = static_cast<uint32_t>(st.pending);
            st.pending = -1;
            pStore(st, rec, token);
            // Cleared after the store, which still needs it for the start of the span.
            st.pendingStart = kNoOffset;
        } else if ((token[0] == u'-' || token[0] == u'/') && pParseSwitch(st, token + 1)) {
            // A switch, parsed.
        } else if (token[0] == u'@') {
            // The words of a response file have no place in this text.
            const uint32_t start = st.wordStart, end = st.wordEnd;
            st.wordStart = st.wordEnd = kNoOffset;
            result = pParseResponseFile(st, token + 1);
            st.wordStart = start;
            st.wordEnd = end;
        } else if (st.positionalTaken < st.parser->positional.Count()) {
            // Also reached by a word with a leading dash or slash that pParseSwitch refused, after
            // its error was reported.
            pStore(st, st.parser->positional[st.positionalTaken++], token);
        } else if (st.extraProc == nullptr || !st.extraProc(token, st.param)) {
            pError(st, CMD_ERR_TOO_MANY, token, nullptr);
            result = 0;
        }
        // Records the start of the top-level word that ended the parse; when a response file
        // fails, that is the word with the @.
        if (top && !result) st.parser->stop = st.wordStart;
    }
    if (!top) st.wordStart = st.wordEnd = kNoOffset;
    pFreeWiped(token);
    return result;
}

void pClose(HHandle) {}

}  // namespace ICmd

using namespace ICmd;

void CmdSetProcessLineProc(CmdGetLineProc proc) {
    s_getLine = proc != nullptr ? proc : pDefaultLine;
}

void CmdSetReadFileProc(CmdReadFileProc proc) {
    s_readFile = proc != nullptr ? proc : pDefaultReadFile;
}

HCmdParser CmdParserCreate(const CmdOptionDecl* decls, uint32_t count) {
    auto* parser = new CCmdParser;
    uint32_t maxId = 0;
    parser->options.Reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const CmdOptionDecl& d = decls[i];
        uint32_t pos = d.flags & CMD_POS_MASK;
        ASSERTMSG(!(pos != CMD_POS_NAMED && d.name != nullptr),
                  "Cmd: A positional option has no name");
        ASSERTMSG(!(pos == CMD_POS_NAMED && (d.name == nullptr || d.name[0] == 0)),
                  "Cmd: A named option needs a name");
        ASSERTMSG(!((d.flags & CMD_TYPE_MASK) > CMD_TYPE_UINT), "Cmd: Unknown option type");
        CmdOption o{};
        o.flags = d.flags;
        // Only the pointer is kept, so the declared names have to outlive the parser.
        o.name = d.name;
        o.id = d.id;
        o.nameLength = d.name != nullptr ? StrLenW(d.name) : 0;
        if ((d.flags & CMD_TYPE_MASK) == CMD_TYPE_STRING)
            o.value.str = kEmpty;
        else if ((d.flags & CMD_TYPE_MASK) == CMD_TYPE_FLAG)
            o.value.u = (d.flags & CMD_FLAG_DEFAULT_ON) ? 1 : 0;
        parser->options.Append(o);
        if (d.id > maxId) maxId = d.id;
        if (pos == CMD_POS_REQUIRED) ++parser->requiredCount;
    }
    // The direct index is capped at twice the record count, so sparse ids cost little. Ids 1, 2
    // and 500 with count 3 give min(501, 6) = 6 entries, and 500 is left to the linear search in
    // CmdParserFindOption.
    uint32_t indexSize = maxId + 1 < 2 * count ? maxId + 1 : 2 * count;
    parser->index.GrowCount(indexSize, true);
    for (uint32_t i = 0; i < count; ++i) {
        if (decls[i].id < indexSize) parser->index[decls[i].id] = i;
    }
    // Two passes put the required options first, so comparing positionalTaken with requiredCount
    // is enough to find a missing one.
    for (uint32_t i = 0; i < count; ++i) {
        if ((decls[i].flags & CMD_POS_MASK) == CMD_POS_REQUIRED) parser->positional.Append(i);
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t pos = decls[i].flags & CMD_POS_MASK;
        if (pos != CMD_POS_NAMED && pos != CMD_POS_REQUIRED) parser->positional.Append(i);
    }
    return HandleCreate(parser, "HCmdParser", HANDLE_KEY_CMDPARSER, pClose, nullptr);
}

uint32_t CmdParserParse(HCmdParser handle, CmdExtraArgProc extraProc, CmdErrorProc errorProc,
                        const char16_t* text, void* param) {
    CCmdParser* parser = pGet(handle, 638);
    // The -1 means that no option is waiting. Option values are not reset here, so those of an
    // earlier parse stay until overwritten.
    ParseState st{parser, extraProc, errorProc, param, -1, 0, 0};
    parser->spans.Clear();
    if (text == nullptr) {
        text = s_getLine();
        if (text == nullptr) text = kEmpty;
        // Taken before the program path is skipped, so that offsets count from the start of the
        // full line.
        st.base = text;
        // Skip the program path, then blanks.
        uint32_t n = StrLenW(text) + 1;
        auto* skip = static_cast<char16_t*>(MemAlloc(n * sizeof(char16_t), 0, "Cmd", 645));
        StrTokenW(&text, skip, n, kArgDelims);
        pFreeWiped(skip);
        while (*text == u' ') ++text;
    } else {
        st.base = text;
    }
    // The end of the text, which stands unless some word ends the parse.
    parser->stop = static_cast<uint32_t>(text - st.base) + StrLenW(text);
    uint32_t result = pParseText(st, text);
    if (result && st.positionalTaken < parser->requiredCount) {
        pError(st, CMD_ERR_TOO_FEW, nullptr, nullptr);
        result = 0;
    }
    return result;
}

const CmdOption* CmdParserFindOption(HCmdParser handle, uint32_t id) {
    // The returned pointer stays good for the parser's life, as records are added only in
    // CmdParserCreate, but a later parse can change what it points to.
    CCmdParser* parser = pGet(handle, 531);
    if (id < parser->index.Count()) {
        const CmdOption& o = parser->options[parser->index[id]];
        // An index entry that no declaration filled still names some record, so the id has to be
        // compared.
        if (o.id == id) return &o;
    }
    for (const CmdOption& o : parser->options) {
        if (o.id == id) return &o;
    }
    EdAssertFailed("Cmd: The option id is not declared", __FILE__, __LINE__);
}

bool CmdParserGetSpan(HCmdParser handle, uint32_t id, uint32_t n, uint32_t* start, uint32_t* end) {
    CCmdParser* parser = pGet(handle, 0);
    for (const CmdSpan& span : parser->spans) {
        // n counts down only on spans of this id: n = 1 passes over the first and returns the
        // second.
        if (span.id != id || n-- != 0) continue;
        *start = span.start;
        *end = span.end;
        return true;
    }
    return false;
}

uint32_t CmdParserGetStop(HCmdParser handle) { return pGet(handle, 0)->stop; }

uint32_t CmdParserGetFlag(HCmdParser handle, uint32_t id) {
    return CmdParserFindOption(handle, id)->value.u;
}

const char16_t* CmdParserGetString(HCmdParser handle, uint32_t id) {
    // The text belongs to the parser and lives until the option is stored again or the parser is
    // destroyed.
    return CmdParserFindOption(handle, id)->value.str;
}

uint32_t CmdParserGetNumber(HCmdParser handle, uint32_t id) {
    // An INT option comes back as unsigned bits, so -1 reads as 0xFFFFFFFF.
    return CmdParserFindOption(handle, id)->value.u;
}
