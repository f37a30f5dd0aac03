// The install action runner (scope choice, optional steps, rollback in
// reverse order, the uninstall's skipping), the uninstall script's text and
// the check of the registered path, and the command-line split of the
// self-update.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/InAction.h"
#include "platform/InInstall.h"
#include "platform/OsPatch.h"

namespace {

// An action that records its Do and Undo into a shared log.
class CTestAction : public CInAction {
public:
    CTestAction(std::string* log, char name, uint32_t flags, bool succeeds)
        : CInAction(flags), m_log(log), m_name(name), m_succeeds(succeeds) {}
    bool Do() override {
        *m_log += std::string("+") + m_name;
        if (!m_succeeds) m_failed = true;
        return m_succeeds;
    }
    void Undo() override {
        // A failed Do leaves nothing to undo.
        if (!m_failed) *m_log += std::string("-") + m_name;
    }

private:
    std::string* m_log;
    char m_name;
    bool m_succeeds;
    bool m_failed = false;
};

struct Step {
    char name;
    uint32_t flags;
    bool succeeds;
};

constexpr uint32_t M = IN_ACTION_MACHINE, U = IN_ACTION_USER, O = IN_ACTION_OPTIONAL;

TEST(InAction, RunChoosesScopeAndRollsBack) {
    const struct {
        const char* what;
        std::vector<Step> steps;
        bool ok;
        uint32_t scope;
        const char* log;
    } cases[] = {
        {"machine-wide install: per-user steps skipped",
         {{'d', 0, true}, {'m', M, true}, {'u', U, true}, {'n', M, true}},
         true,
         IN_SCOPE_MACHINE,
         "+d+m+n"},
        {"no machine access: per-user install",
         {{'d', 0, true}, {'m', M, false}, {'u', U, true}, {'n', M, true}, {'v', U, true}},
         true,
         IN_SCOPE_USER,
         "+d+m+u+v"},
        {"a failed per-user step first selects machine-wide",
         {{'u', U, false}, {'m', M, true}, {'v', U, true}},
         true,
         IN_SCOPE_MACHINE,
         "+u+m"},
        {"an optional step may fail",
         {{'d', 0, true}, {'o', O, false}, {'e', 0, true}},
         true,
         0,
         "+d+o+e"},
        {"a later required failure undoes all before it in reverse",
         {{'d', 0, true}, {'e', 0, true}, {'m', M, true}, {'u', U, true}, {'k', M, false}},
         false,
         IN_SCOPE_MACHINE,
         "+d+e+m+k-m-e-d"},
        {"rollback of a per-user install skips machine-wide steps",
         {{'d', 0, true}, {'m', M, false}, {'u', U, true}, {'n', M, true}, {'x', 0, false}},
         false,
         IN_SCOPE_USER,
         "+d+m+u+x-u-d"},
    };
    for (const auto& c : cases) {
        std::string log;
        uint32_t scope = 99;
        {
            CInActionList list;
            for (const Step& s : c.steps)
                list.Add(new CTestAction(&log, s.name, s.flags, s.succeeds));
            EXPECT_EQ(InRunActions(&list, &scope), c.ok) << c.what;
        }
        EXPECT_EQ(scope, c.scope) << c.what;
        EXPECT_EQ(log, c.log) << c.what;
    }
}

TEST(InAction, UndoRunsBackwardsWithinTheScope) {
    const std::vector<Step> steps = {
        {'d', 0, true}, {'m', M, true}, {'u', U, true}, {'e', 0, true}};
    const struct {
        uint32_t scope;
        const char* log;
    } cases[] = {
        {IN_SCOPE_USER, "-e-u-d"},
        {IN_SCOPE_MACHINE, "-e-m-d"},
        {0, "-e-u-m-d"},
    };
    for (const auto& c : cases) {
        std::string log;
        CInActionList list;
        for (const Step& s : steps) list.Add(new CTestAction(&log, s.name, s.flags, s.succeeds));
        InUndoActions(&list, c.scope);
        EXPECT_EQ(log, c.log) << c.scope;
    }
}

// The script deletes the program until it is gone, gives up after a bounded
// number of tries, then removes the folder and itself; '%' in a path is
// doubled so the batch interpreter reads it literally.
TEST(InInstallScript, TextIsBoundedAndEscaped) {
    char text[2048];
    InUninstallScriptText(text, sizeof(text), "C:\\Games\\50%off\\Zv.exe", "C:\\Games\\50%off",
                          "C:\\Temp\\_uninzv$1.bat");
    const std::string expected =
        "@echo off\r\n"
        "set n=0\r\n"
        ":l\r\n"
        "del \"C:\\Games\\50%%off\\Zv.exe\"\r\n"
        "if not exist \"C:\\Games\\50%%off\\Zv.exe\" goto d\r\n"
        "set /a n+=1\r\n"
        "if %n% geq 3600 goto d\r\n"
        "\"%SystemRoot%\\System32\\ping.exe\" -n 2 127.0.0.1 >nul\r\n"
        "goto l\r\n"
        ":d\r\n"
        "rmdir \"C:\\Games\\50%%off\"\r\n"
        "del \"C:\\Temp\\_uninzv$1.bat\"\r\n";
    EXPECT_EQ(text, expected);
    // A short buffer cuts the text but keeps it terminated.
    char small[16];
    InUninstallScriptText(small, sizeof(small), "C:\\a\\Zv.exe", "C:\\a", "C:\\t.bat");
    EXPECT_EQ(std::string(small), std::string("@echo off\r\nset "));  // 15 characters
}

TEST(InInstallScript, OnlyTheProgramsOwnFolderIsCleared) {
    const struct {
        const char16_t* path;
        bool ours;
    } cases[] = {
        {u"C:\\Games\\Zarvane\\Zv.exe", true},
        {u"C:\\Games\\Zarvane\\ZV.EXE", true},
        {u"D:\\Zv\\Zv.exe", true},
        {u"\\\\server\\share\\games\\Zv.exe", true},
        {u"C:\\Zv.exe", false},                 // a drive root
        {u"\\\\server\\share\\Zv.exe", false},  // a share root
        {u"C:\\Windows\\System32\\cmd.exe", false},
        {u"C:\\Games\\Zarvane\\Zv.exe.bak", false},
        {u"Games\\Zv.exe", false},  // relative
        {u"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InUninstallPathIsOurs(c.path), c.ours)
            << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
}

TEST(OsPatch, CommandArgumentsFollowTheProgramName) {
    const struct {
        const char16_t* line;
        const char16_t* args;
    } cases[] = {
        {u"\"C:\\Zv\\Zv.exe\" -image -uninstall", u" -image -uninstall"},
        {u"\"C:\\Program Files\\Zv.exe\"", u""},
        {u"\"C:\\Program Files\\Zv.exe\"x -a", u" -a"},
        {u"\"C:\\no closing quote -a", u""},
        {u"Zv.exe -a b", u" -a b"},
        {u"Zv.exe", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::u16string(OsPatchCommandArgs(c.line)), std::u16string(c.args));
}

// The Media Center entry: one attribute per line after a tab, the
// capabilities element inside; a title or path with XML's special
// characters stays well-formed.
TEST(InInstallMce, EntryText) {
    char text[1024];
    InMceText(text, sizeof(text), "Zarvane & Co", "C:\\Games\\Zarvane & Co.lnk");
    const std::string expected =
        "<application\r\n"
        "\tTitle=\"Zarvane &amp; Co\"\r\n"
        "\tID=\"\"\r\n"
        "\tRun=\"C:\\Games\\Zarvane &amp; Co.lnk\"\r\n"
        "\tBGColor=\"RGB(0,0,0)\"\r\n"
        "\tName=\"Zarvane &amp; Co\"\r\n"
        "\tCompanyName=\"Halvoric\"\r\n"
        "\tStartImage=\"Zarvane &amp; Co.jpg\"\r\n"
        "\tThumbnailImage=\"Zarvane &amp; Co.jpg\"\r\n"
        "\tSharedViewport=\"\"\r\n"
        "\tNowPlayingDirective=\"\">\r\n"
        "\t<capabilitiesRequired\r\n"
        "\t\tdirectX=\"True\"\r\n"
        "\t\tintensiveRendering=\"True\"\r\n"
        "\t\taudio=\"False\"\r\n"
        "\t\tvideo=\"False\"\r\n"
        "\t\tconsole=\"False\"/>\r\n"
        "</application>\r\n";
    EXPECT_EQ(std::string(text), expected);
    uint32_t size = 0;
    const uint8_t* image = InGetMceImage(&size);
    ASSERT_GT(size, 4u);
    // A JPEG stream: start and end markers.
    EXPECT_EQ(image[0], 0xFF);
    EXPECT_EQ(image[1], 0xD8);
    EXPECT_EQ(image[size - 2], 0xFF);
    EXPECT_EQ(image[size - 1], 0xD9);
}

}  // namespace
