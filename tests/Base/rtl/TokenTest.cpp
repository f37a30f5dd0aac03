#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Token.h"
#include "HeapWatch.h"

namespace {

enum : uint32_t {
    ID_DX8 = 1,
    ID_FPS,
    ID_EMAIL,
    ID_SOUND,
    ID_A,
    ID_B,
    ID_SNDASIO,
    ID_SNDWINMM,
    ID_LEVEL,
    ID_SCALE,
    ID_POS1,
    ID_POS2
};

const CmdOptionDecl kOptions[] = {
    {CMD_TYPE_FLAG, u"dx8", ID_DX8},
    {CMD_TYPE_UINT, u"fps", ID_FPS},
    {CMD_TYPE_STRING, u"email", ID_EMAIL},
    {CMD_TYPE_FLAG | CMD_FLAG_DEFAULT_ON, u"sound", ID_SOUND},
    {CMD_TYPE_FLAG, u"a", ID_A},
    {CMD_TYPE_FLAG, u"b", ID_B},
    {CMD_TYPE_FLAG, u"sndasio", ID_SNDASIO},
    {CMD_TYPE_FLAG, u"sndwinmm", ID_SNDWINMM},
    {CMD_TYPE_INT, u"level", ID_LEVEL},
    {CMD_TYPE_FLOAT, u"scale", ID_SCALE},
};

struct Errors {
    std::vector<std::u16string> messages;
    std::vector<uint32_t> codes;
};

void pCollect(const char16_t* message, uint32_t code, const char16_t*, const char16_t*,
              void* param) {
    auto* e = static_cast<Errors*>(param);
    e->messages.push_back(message);
    e->codes.push_back(code);
}

class CmdFixture : public testing::Test {
protected:
    void SetUp() override { Make(kOptions, sizeof(kOptions) / sizeof(kOptions[0])); }
    void TearDown() override {
        HandleClose(m_h);
        CmdSetReadFileProc(nullptr);
        CmdSetProcessLineProc(nullptr);
    }
    void Make(const CmdOptionDecl* decls, uint32_t n) {
        if (m_h) HandleClose(m_h);
        m_h = CmdParserCreate(decls, n);
    }
    uint32_t Parse(const char16_t* text, CmdExtraArgProc extra = nullptr) {
        return CmdParserParse(m_h, extra, pCollect, text, &m_errors);
    }
    HCmdParser m_h = nullptr;
    Errors m_errors;
};

}  // namespace

// A mistyped password option and string values pass through the parser's
// token, message and value blocks: none of them keeps the text once freed.
TEST_F(CmdFixture, TextsOfTheParseLeaveNoCopyInTheHeap) {
    CHeapWatch watch({HeapWatchUtf16("hunter22")});
    Parse(u"-email=hunter22a -email=hunter22b -passwrd=hunter22");
    ASSERT_FALSE(m_errors.codes.empty());
    Make(kOptions, sizeof(kOptions) / sizeof(kOptions[0]));  // the parser goes
    EXPECT_GT(watch.Freed(), 0u);
    EXPECT_EQ(watch.FreedHits(), 0u);
    EXPECT_EQ(watch.LiveHits(), 0u);
}

TEST_F(CmdFixture, ValueFormsGiveTheSameResult) {
    for (const char16_t* text : {u"-dx8 -fps 60", u"-dx8 /fps:60", u"/dx8 -fps=60", u"-fps60 -dx8",
                                 u"  -DX8\t-FPS 0x3c  "}) {
        SetUp();
        EXPECT_EQ(Parse(text), 1u);
        EXPECT_EQ(CmdParserGetFlag(m_h, ID_DX8), 1u);
        EXPECT_EQ(CmdParserGetNumber(m_h, ID_FPS), 60u);
        EXPECT_EQ(CmdParserFindOption(m_h, ID_FPS)->set, 1u);
        EXPECT_EQ(CmdParserFindOption(m_h, ID_EMAIL)->set, 0u);
        EXPECT_TRUE(m_errors.codes.empty());
    }
}

TEST_F(CmdFixture, FlagsSuffixesDefaultsAndCombinedSwitches) {
    EXPECT_EQ(CmdParserGetFlag(m_h, ID_SOUND), 1u);  // default on before parsing
    EXPECT_EQ(Parse(u"-sound"), 1u);
    EXPECT_EQ(CmdParserGetFlag(m_h, ID_SOUND), 0u);  // given bare: the opposite of its default
    EXPECT_EQ(Parse(u"-sound+"), 1u);
    EXPECT_EQ(CmdParserGetFlag(m_h, ID_SOUND), 1u);

    EXPECT_EQ(Parse(u"-a -a-"), 1u);
    EXPECT_EQ(CmdParserGetFlag(m_h, ID_A), 0u);
    EXPECT_EQ(Parse(u"-ab+"), 1u);
    EXPECT_EQ(CmdParserGetFlag(m_h, ID_A), 1u);
    EXPECT_EQ(CmdParserGetFlag(m_h, ID_B), 1u);
    EXPECT_EQ(Parse(u"-a-b-"), 1u);
    EXPECT_EQ(CmdParserGetFlag(m_h, ID_A), 0u);
    EXPECT_EQ(CmdParserGetFlag(m_h, ID_B), 0u);

    // A combined switch may leave out the prefix its options share.
    EXPECT_EQ(Parse(u"-sndasiowinmm"), 1u);
    EXPECT_EQ(CmdParserGetFlag(m_h, ID_SNDASIO), 1u);
    EXPECT_EQ(CmdParserGetFlag(m_h, ID_SNDWINMM), 1u);
    EXPECT_TRUE(m_errors.codes.empty());
}

TEST_F(CmdFixture, StringsNumbersAndBadValues) {
    EXPECT_EQ(Parse(u"-email \"a b@c.d\" -level -12 -scale=2.5"), 1u);
    EXPECT_EQ(std::u16string(CmdParserGetString(m_h, ID_EMAIL)), u"a b@c.d");
    EXPECT_EQ(static_cast<int32_t>(CmdParserGetNumber(m_h, ID_LEVEL)), -12);
    EXPECT_FLOAT_EQ(CmdParserFindOption(m_h, ID_SCALE)->value.f, 2.5f);
    EXPECT_EQ(Parse(u"-email=x -email:y"), 1u);  // a later value replaces the copy
    EXPECT_EQ(std::u16string(CmdParserGetString(m_h, ID_EMAIL)), u"y");

    // Bad values are reported but parsing goes on.
    EXPECT_EQ(Parse(u"-fps=6x -level 1z -scale=q -a=yes -dx8"), 1u);
    EXPECT_EQ(m_errors.messages,
              (std::vector<std::u16string>{
                  u"Argument fps invalid value: 6x", u"Argument level invalid value: 1z",
                  u"Argument scale invalid value: q", u"Argument a invalid value: yes"}));
    EXPECT_EQ(CmdParserGetFlag(m_h, ID_DX8), 1u);
}

TEST_F(CmdFixture, ErrorTexts) {
    EXPECT_EQ(Parse(u"-dx8 -zzz"), 0u);
    EXPECT_EQ(m_errors.messages,
              (std::vector<std::u16string>{u"Invalid argument: zzz", u"Too many arguments: #2"}));
    EXPECT_EQ(m_errors.codes, (std::vector<uint32_t>{0, 4}));

    m_errors = {};
    EXPECT_EQ(Parse(u"-dx8q"), 0u);  // the unmatched rest is named
    EXPECT_EQ(m_errors.messages.front(), u"Invalid argument: q");

    m_errors = {};
    EXPECT_EQ(Parse(u"stray"), 0u);
    EXPECT_EQ(m_errors.messages, (std::vector<std::u16string>{u"Too many arguments: #1"}));

    m_errors = {};
    EXPECT_EQ(Parse(u"@/nonexistent/zv-args.txt"), 0u);
    EXPECT_EQ(m_errors.messages,
              (std::vector<std::u16string>{u"Invalid file: /nonexistent/zv-args.txt"}));

    // Without an error procedure errors are silent and the parse still fails.
    EXPECT_EQ(CmdParserParse(m_h, nullptr, nullptr, u"-zzz", nullptr), 0u);
}

TEST_F(CmdFixture, PositionalArguments) {
    const CmdOptionDecl decls[] = {
        {CMD_POS_NAMED | CMD_TYPE_FLAG, u"a", ID_A},
        {1 | CMD_TYPE_INT, nullptr, ID_POS2},  // optional
        {CMD_POS_REQUIRED | CMD_TYPE_STRING, nullptr, ID_POS1},
    };
    Make(decls, 3);
    EXPECT_EQ(Parse(u"-a"), 0u);
    EXPECT_EQ(m_errors.messages, (std::vector<std::u16string>{u"Too few arguments"}));

    m_errors = {};
    // Required positionals fill first; a switch that matches nothing can
    // still be a positional value after its error.
    EXPECT_EQ(Parse(u"file.txt -5"), 1u);
    EXPECT_EQ(std::u16string(CmdParserGetString(m_h, ID_POS1)), u"file.txt");
    EXPECT_EQ(static_cast<int32_t>(CmdParserGetNumber(m_h, ID_POS2)), -5);
    EXPECT_EQ(m_errors.messages, (std::vector<std::u16string>{u"Invalid argument: 5"}));

    m_errors = {};
    auto accept = [](const char16_t* token, void*) -> uint32_t { return token[0] == u'x'; };
    EXPECT_EQ(Parse(u"f 1 xtra", accept), 1u);
    EXPECT_EQ(Parse(u"f 1 ytra", accept), 0u);
    EXPECT_EQ(m_errors.messages, (std::vector<std::u16string>{u"Too many arguments: #3"}));
}

// The surplus word is named by its position among the words parsed, never
// by its text (the second half of a password typed with a blank, say).
TEST_F(CmdFixture, ASurplusWordIsNamedByItsPosition) {
    const struct {
        const char16_t* text;
        const char16_t* message;
    } cases[] = {
        {u"-email correct horse", u"Too many arguments: #3"},
        {u"-fps 3 -email \"correct\" horse -dx8", u"Too many arguments: #5"},
        {u"  \thorse", u"Too many arguments: #1"},
    };
    for (const auto& c : cases) {
        m_errors = {};
        EXPECT_EQ(Parse(c.text), 0u);
        EXPECT_EQ(m_errors.messages, (std::vector<std::u16string>{c.message}));
    }
}

// Where values came from, for a caller that erases a secret from its text:
// every switch that gave the option a value, with the value's word when it
// came next and the blanks before them; none for a switch left without its
// value. And where a parse stopped: the rest of the text from the word that
// stopped it.
TEST_F(CmdFixture, SpansOfValuesAndWhereTheParseStopped) {
    const struct {
        const char16_t* text;
        std::vector<std::u16string> spans;
        const char16_t* rest;
    } cases[] = {
        {u"-dx8 -email \"a b\" -fps 3", {u" -email \"a b\""}, u""},
        {u"-email=x -dx8 /email:y", {u"-email=x", u" /email:y"}, u""},
        {u"-fps 3 -dx8email\tz", {u" -dx8email\tz"}, u""},
        {u"-dx8 -emailx", {u" -emailx"}, u""},
        {u"-dx8 -email", {}, u""},
        {u"-email me stray -email you", {u"-email me"}, u" stray -email you"},
        {u"-fps 3 -zzz -email me", {}, u" -zzz -email me"},
    };
    for (const auto& c : cases) {
        const std::u16string text = c.text;
        Parse(c.text);
        std::vector<std::u16string> spans;
        uint32_t start = 0, end = 0;
        for (uint32_t k = 0; CmdParserGetSpan(m_h, ID_EMAIL, k, &start, &end); ++k) {
            ASSERT_LE(start, end);
            ASSERT_LE(end, text.size());
            spans.push_back(text.substr(start, end - start));
        }
        EXPECT_EQ(spans, c.spans) << std::string(text.begin(), text.end());
        ASSERT_LE(CmdParserGetStop(m_h), text.size());
        EXPECT_EQ(text.substr(CmdParserGetStop(m_h)), c.rest);
    }
    // On the process line the ranges count from its start, program path included.
    CmdSetProcessLineProc([]() -> const char16_t* { return u"\"C:\\Zv.exe\" -email me -dx8"; });
    EXPECT_EQ(CmdParserParse(m_h, nullptr, pCollect, nullptr, &m_errors), 1u);
    const std::u16string line = u"\"C:\\Zv.exe\" -email me -dx8";
    uint32_t from = 0, to = 0;
    ASSERT_TRUE(CmdParserGetSpan(m_h, ID_EMAIL, 0, &from, &to));
    EXPECT_EQ(line.substr(from, to - from), u"-email me");
    EXPECT_EQ(CmdParserGetStop(m_h), line.size());
}

TEST_F(CmdFixture, ProcessCommandLineSkipsTheProgramPath) {
    CmdSetProcessLineProc(
        []() -> const char16_t* { return u"\"C:\\Program Files\\Zv.exe\"   -fps 30 -dx8"; });
    EXPECT_EQ(CmdParserParse(m_h, nullptr, pCollect, nullptr, &m_errors), 1u);
    EXPECT_EQ(CmdParserGetNumber(m_h, ID_FPS), 30u);
    EXPECT_EQ(CmdParserGetFlag(m_h, ID_DX8), 1u);
    CmdSetProcessLineProc([]() -> const char16_t* { return u"Zv.exe"; });
    EXPECT_EQ(CmdParserParse(m_h, nullptr, pCollect, nullptr, &m_errors), 1u);
    EXPECT_TRUE(m_errors.codes.empty());
}

namespace {

// Response files come from this disk, through the files-by-id layer.
std::map<std::u16string, std::string> g_disk;

class CMemDisk final : public IFileDisk {
public:
    explicit CMemDisk(const std::string& bytes) : m_bytes(bytes) {}
    bool IsReady() override { return true; }
    const void* GetData(uint32_t* size) override {
        *size = static_cast<uint32_t>(m_bytes.size());
        return m_bytes.data();
    }
    void DataRelease(const void*) override {}
    bool Write(const void*, uint32_t, uint32_t) override { return false; }
    void Release() override { delete this; }

private:
    std::string m_bytes;
};

const FileDiskProvider kMemProvider = {
    [](char16_t* out, const char16_t* path, uint32_t size) {
        std::u16string p(path);
        if (p.size() + 1 > size) return false;
        std::copy(p.c_str(), p.c_str() + p.size() + 1, out);
        return true;
    },
    [](const char16_t* path, uint32_t, uint32_t* error) -> IFileDisk* {
        auto it = g_disk.find(path);
        if (it == g_disk.end()) {
            *error = FILE_ERR_NOT_FOUND;
            return nullptr;
        }
        return new CMemDisk(it->second);
    },
    [](const char16_t*) { return uint32_t(FILE_ERR_ACCESS); },
    nullptr,
};

std::u16string pWriteFile(const std::u16string& name, const std::string& bytes) {
    g_disk[name] = bytes;
    return name;
}

std::string pUtf16File(const std::u16string& text, bool bom = true) {
    std::string bytes = bom ? std::string("\xFF\xFE") : std::string();
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

class CmdFileFixture : public CmdFixture {
protected:
    void SetUp() override {
        CmdFixture::SetUp();
        FileSetDiskProvider(&kMemProvider);
    }
    void TearDown() override {
        FileSetDiskProvider(nullptr);
        g_disk.clear();
        CmdFixture::TearDown();
    }
};

}  // namespace

TEST_F(CmdFileFixture, ResponseFiles) {
    std::u16string good =
        pWriteFile(u"/tmp/zv_rsp_good.txt", pUtf16File(u"-fps 25\r\n-email \"q r\""));
    EXPECT_EQ(Parse((u"-dx8 @" + good + u" -a").c_str()), 1u);
    EXPECT_EQ(CmdParserGetNumber(m_h, ID_FPS), 25u);
    EXPECT_EQ(std::u16string(CmdParserGetString(m_h, ID_EMAIL)), u"q r");
    EXPECT_EQ(CmdParserGetFlag(m_h, ID_A), 1u);
    EXPECT_TRUE(m_errors.codes.empty());

    // The file is parsed with the same state: an option left pending at its
    // end takes the next token of the command line.
    std::u16string value = pWriteFile(u"/tmp/zv_rsp_value.txt", pUtf16File(u"-fps"));
    EXPECT_EQ(Parse((u"@" + value + u" 44").c_str()), 1u);
    EXPECT_EQ(CmdParserGetNumber(m_h, ID_FPS), 44u);

    // Text without the byte-order mark (8-bit, or an empty file) is not a
    // response file: an error result, not a crash.
    for (std::string bytes : {std::string("-fps 25"), std::string(), std::string("\xFF")}) {
        m_errors = {};
        std::u16string bad = pWriteFile(u"/tmp/zv_rsp_bad.txt", bytes);
        EXPECT_EQ(Parse((u"@" + bad).c_str()), 0u);
        EXPECT_EQ(m_errors.messages, (std::vector<std::u16string>{u"Invalid file: " + bad}));
    }

    // A file that names itself stops at the nesting limit.
    std::u16string self =
        pWriteFile(u"/tmp/zv_rsp_self.txt", pUtf16File(u"-a @/tmp/zv_rsp_self.txt"));
    m_errors = {};
    EXPECT_EQ(Parse((u"@" + self).c_str()), 0u);
    EXPECT_EQ(m_errors.codes, (std::vector<uint32_t>{CMD_ERR_INVALID_FILE}));
}

TEST_F(CmdFileFixture, ResponseFileNamesReachTheFileLayerAsTheyStand) {
    // Letters outside ASCII, and a name of two ideographs that the file
    // layer would otherwise take for an archive id: both are files on disk.
    struct Case {
        std::u16string given;   // after the @
        std::u16string onDisk;  // the name the disk provider is asked for
    } const cases[] = {
        {u"r\u00e9sum\u00e9.rsp", u"r\u00e9sum\u00e9.rsp"},
        {u"\u540d\u524d", u"./\u540d\u524d"},
    };
    for (const Case& c : cases) {
        g_disk.clear();
        pWriteFile(c.onDisk, pUtf16File(u"-dx8 -fps 12"));
        Make(kOptions, sizeof(kOptions) / sizeof(kOptions[0]));
        m_errors = {};
        EXPECT_EQ(Parse((u"@" + c.given + u" -a").c_str()), 1u);
        EXPECT_EQ(CmdParserGetFlag(m_h, ID_DX8), 1u);
        EXPECT_EQ(CmdParserGetNumber(m_h, ID_FPS), 12u);
        EXPECT_EQ(CmdParserGetFlag(m_h, ID_A), 1u);
        EXPECT_TRUE(m_errors.codes.empty());
    }
}

TEST(CmdDeathTest, MisdeclaredTablesAndUndeclaredIdsAreFatal) {
    const CmdOptionDecl namedPositional[] = {{CMD_POS_REQUIRED, u"x", 1}};
    EXPECT_EXIT(CmdParserCreate(namedPositional, 1), testing::ExitedWithCode(1), "Cmd");
    const CmdOptionDecl badType[] = {{5 << 8, u"x", 1}};
    EXPECT_EXIT(CmdParserCreate(badType, 1), testing::ExitedWithCode(1), "Cmd");
    const CmdOptionDecl one[] = {{CMD_TYPE_FLAG, u"x", 1}};
    HCmdParser h = CmdParserCreate(one, 1);
    EXPECT_EXIT(CmdParserGetFlag(h, 2), testing::ExitedWithCode(1), "Cmd");
    EXPECT_EXIT(CmdParserParse(nullptr, nullptr, nullptr, u"", nullptr), testing::ExitedWithCode(1),
                "Cmd");
    HandleClose(h);
}
