// The login screen against the loopback auth peer: the frames run on the
// test thread, the server client in its own event context with hand-driven
// sockets, and every notice the client posts is handed to the frames as the
// platform event (message 60) it is in the program. The peer checks the
// credentials with its own digests, so a login that reaches the character
// list has sent the typed account and password.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/TextApi.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "GcTestContext.h"
#include "Products/Zv/Pregame/UiAccount.h"
#include "Products/Zv/Pregame/UiAccountEdit.h"
#include "Products/Zv/Pregame/UiLogin.h"
#include "Products/Zv/Pregame/UiLoginAuth.h"
#include "Products/Zv/Pregame/UiLoginCtl.h"
#include "Products/Zv/Pregame/UiLoginFollow.h"
#include "Products/Zv/PregameHooksPart.h"
#include "TsAuthPeer.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Time.h"
#include "client/core/CfgSettings.h"
#include "client/core/Param.h"
#include "client/net/FakePlatform.h"
#include "client/net/GcAccount.h"
#include "client/net/GcApi.h"
#include "client/net/GcAuthCmd.h"
#include "client/net/GcConn.h"

namespace {

using gccontext::UseKeyOf;

// Handed to the peer's constructor in SetUp with its size, and kKey below goes into the key reply,
// so the handshake runs on the same bytes in each test.
constexpr uint8_t kAuthSecret[24] = {0x31, 0x41, 0x59, 0x26, 0x53, 0x58, 0x97, 0x93,
                                     0x23, 0x84, 0x62, 0x64, 0x33, 0x83, 0x27, 0x95,
                                     0x02, 0x88, 0x41, 0x97, 0x16, 0x93, 0x99, 0x37};
// Tests move the peer's accepted version relative to this one: with 10 a login goes straight
// through, with 10 - 1 = 9 the agreement dialog opens first, and accepting it makes the peer
// receive 10.
constexpr uint32_t kTerritory3Agreement = 10;
constexpr uint8_t kKey[20] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};

// ---- Hand-driven sockets ------------------------------------------------------------------

struct Sock {
    // Copied from the connect call and given back as the peer address when OpenAuth reports the
    // connection.
    ExeAddr address{};
    // The client's own value for this attempt. It has to come back unchanged in the connected or
    // failed event, since that event's data carries nothing else from the connect call except the
    // address.
    uint32_t connectValue = 0;
    // Bytes the client has written and the peer has not read yet. Whoever passes them to the peer
    // clears them afterwards, otherwise the next round would deliver them twice.
    std::vector<uint8_t> sent;
    // A word whose address goes to GcConnSocketProc with each event of this socket, so whatever
    // the client stores there is found again at the next event.
    uintptr_t user = 0;
    bool connected = false, closed = false, failed = false;
};
// A deque, because the address of an element serves as the client's socket handle: emplace_back
// leaves existing elements where they are, while a growing vector would move them and leave the
// client with dangling handles.
std::deque<Sock> g_socks;

// The client sees only an opaque pointer. FSend and FShutdown cast it back to Sock, so a handle
// that did not come from g_socks must not reach them.
ExeSocket* AsExe(Sock* s) { return reinterpret_cast<ExeSocket*>(s); }

// Only records the attempt and raises no event; a test decides when the connection comes up. The
// id is the new count of sockets, so the first attempt gets 1 although it sits at index 0.
uint32_t FConnect(uint32_t* id, const ExeAddr* address, ExeSocketProc, uint32_t connectValue,
                  const void*, uint32_t, uint32_t, uint32_t) {
    Sock& s = g_socks.emplace_back();
    s.address = *address;
    s.connectValue = connectValue;
    *id = uint32_t(g_socks.size());
    return 10035;
}
// With a null socket this fails the attempts still under way: each gets one EXE_SOCK_FAILED event
// with its own connectValue. Sockets that were connected are skipped, as their end is reported by
// FShutdown.
void FClose(ExeSocketProc, ExeSocket* socket) {
    if (socket) return;
    for (Sock& s : g_socks) {
        if (s.connected || s.failed) continue;
        // Set before the callback, so that a close made from inside the callback passes over this
        // attempt and does not report it a second time.
        s.failed = true;
        ExeSockConnectData d{};
        d.connectValue = s.connectValue;
        // A failed attempt has no socket, so the event goes out with a null handle and a throwaway
        // user word.
        uintptr_t user = 0;
        GcConnSocketProc(nullptr, EXE_SOCK_FAILED, &d, &user);
    }
}
// Takes the whole buffer at once and reports success, so partial sends do not occur here. It
// stands in for both socketSend and socketSendNotify; the bytes wait in the Sock until the pump
// moves them.
uint32_t FSend(ExeSocket* socket, const void* data, uint32_t size) {
    auto* p = static_cast<const uint8_t*>(data);
    auto* s = reinterpret_cast<Sock*>(socket);
    s->sent.insert(s->sent.end(), p, p + size);
    return 1;
}
// Reports the close from within the call itself, at most once per socket: a socket that was not
// connected or is already closed returns early, and closed is set before the callback so a nested
// shutdown ends there too.
void FShutdown(ExeSocket* socket, uint32_t) {
    Sock* s = reinterpret_cast<Sock*>(socket);
    if (!s->connected || s->closed) return;
    s->closed = true;
    GcConnSocketProc(AsExe(s), EXE_SOCK_CLOSED, nullptr, &s->user);
}
// The Sock stays in g_socks until the next SetUp clears the list, so PumpAuth can still look at
// its closed flag after the client has let go of the handle.
void FDestroy(ExeSocket*) {}
void FNagle(ExeSocket*, uint32_t) {}

// ---- The login frame's parent: keeps what the frame tells it --------------------------------

struct ParentLog {
    // Notification codes in the order they arrived. Tests compare the whole vector, so a code
    // reported twice fails as surely as a missing one.
    std::vector<uint32_t> codes;
    // A copy of the record that came with code 6, so tests can read it after the notification has
    // returned.
    GcLoginRecord reply{};
};
// One log for the whole program. SetUp empties it, and a test that opens the login frame more than
// once has to empty it between rounds or the codes pile up.
ParentLog& Log() {
    static ParentLog l;
    return l;
}

// Records what child 0 reports and then passes the message on to FrDefProc like any other. Both
// the login frame and the dialog that asks for the password again are created as child 0, so
// either one ends up in the log.
uint32_t ParentProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // Codes below 6 are left out; with them the exact comparisons of the code list would not
        // hold.
        if (n->childId == 0 && n->code >= 6) {
            Log().codes.push_back(n->code);
            // The record is optional: a code 6 without one is still logged and leaves the reply as
            // it was, zeroed after a reset.
            if (n->code == 6 && n->word1)
                std::memcpy(&Log().reply, reinterpret_cast<const void*>(n->word1),
                            sizeof(GcLoginRecord));
        }
    }
    return FrDefProc(msg, w, l);
}

// Joins two worlds that each want their own current context: the frames and the server client. A
// click reaches a hook, the hook runs the client call through Run and pumps bytes until the peer
// has answered, and the notices the client posted meanwhile wait until Deliver hands them to the
// frames. A test that skips Deliver therefore sees the frames as they were before the answer.
class UiLoginTest : public ControlTextTest, protected gccontext::CGcTestContext {
protected:
    // The hooks are plain function pointers and cannot capture the fixture, so they reach the
    // running test through this pointer. It is set first in SetUp and cleared last in TearDown.
    static UiLoginTest*& Self() {
        static UiLoginTest* s = nullptr;
        return s;
    }

    // The order matters: the fake socket calls must be in place before the client starts and
    // connects, the peer must exist before the handshake, and the hooks must be installed before a
    // test opens the login frame.
    void SetUp() override {
        Self() = this;
        Log() = ParentLog{};
        ExeApi& api = FakePlatform();
        api.socketConnect = FConnect;
        api.socketClose = FClose;
        api.socketSend = FSend;
        api.socketSendNotify = FSend;
        api.socketShutdown = FShutdown;
        api.socketDestroy = FDestroy;
        api.socketSetNagle = FNagle;
        // Emptied before the client starts, so that the connection to the auth server is element
        // 0; OpenAuth and PumpAuth address it by that index.
        g_socks.clear();
        ParamSetFlag(PARAM_OLDAUTH, 0);
        ParamSetFlag(PARAM_NEWAUTH, 0);
        auth = std::make_unique<CTsAuthPeer>(kAuthSecret, sizeof(kAuthSecret));
        gccontext::SetTestAccount(*auth);
        // The account (territory 3) has accepted the agreement version that the
        // game-rule table's row of territory 3 asks for.
        auth->agreementVersion = kTerritory3Agreement;
        // Given before StartClient, because starting the client is what opens the connection to
        // this address.
        ASSERT_EQ(GcConnSetAuthServer(u"127.0.0.1:6112"), 1u);
        ASSERT_NO_FATAL_FAILURE(StartClient(6113));
        // Exactly one attempt may be pending here. With a second one, index 0 would no longer be
        // certain to be the auth connection.
        ASSERT_EQ(g_socks.size(), 1u);
        ASSERT_NO_FATAL_FAILURE(OpenAuth());
        ControlTextTest::SetUp();
        // The frames' context runs on 2024-02-29 12:00 UTC (seconds since 2001).
        TimeSetContextTime(1000, TimeSecondsToFileTime(730900800));
        // Static, so the table outlives SetUp while the login screen uses it. None of the lambdas
        // captures anything, which is what lets them convert to the function pointers of
        // ActLoginHooks.
        static const ActLoginHooks kHooks = {
            [](const char16_t* a, const char16_t* p, const char16_t* c, const char16_t* s,
               uint32_t portal) {
                // Null account, password and security strings turn into empty ones here, while c
                // goes on to GcLogin as it came.
                const std::u16string account = a ? a : u"", password = p ? p : u"";
                const std::u16string security = s ? s : u"";
                // The two steps belong together: Run makes the client write its login message,
                // PumpAuth carries it to the peer and the answer back. When the hook returns, the
                // answer is already posted, but the frames have not heard of it until the next
                // Deliver.
                Self()->Run([&] {
                    GcLogin(account.c_str(), password.c_str(), c, security.c_str(), portal);
                });
                Self()->PumpAuth();
                return 1u;
            },
            [] {
                // The logout reaches the peer as message 13, which tests count with PeerCount(13).
                Self()->Run([] { GcLogout(); });
                Self()->PumpAuth();
            },
            [](uint32_t kind) { Self()->Run([kind] { GcCancelRequests(kind); }); },
            [](const char16_t* answer) {
                const std::u16string a = answer ? answer : u"";
                Self()->Run([&] { GcSendLoginCode(a.c_str()); });
                Self()->PumpAuth();
            },
            [](uint8_t version) {
                Self()->Run([version] { GcSetLoginOption(version); });
                Self()->PumpAuth();
            },
            [] {
                uint32_t t = 0;
                // The value comes back through a local captured by reference, so this relies on
                // Run finishing the job before it returns. The region hook below works the same
                // way.
                Self()->Run([&] { t = GcGetAccountTerritory(); });
                return t;
            },
            [](int32_t* region) {
                // Both start at -1, so a caller gets -1 for a region that GcGetServerRegion does
                // not fill in.
                int32_t r = -1, answer = -1;
                Self()->Run([&] { answer = GcGetServerRegion(&r); });
                *region = r;
                return answer;
            },
            [] {
                Self()->Run([] { GcAccountResendValidation(); });
                Self()->PumpAuth();
            },
            nullptr,
            [] { ++Self()->netDiags; },
        };
        PregameSetHooksPart(&PregameHooks::login, &kHooks);
        // Its procedure is ParentProc, so this frame plays the part of the program's top screen.
        // Open puts the login frame under it as child 0, the id that ParentProc listens to.
        m_screen = FrCreate(m_parent, 0, 1, ParentProc, 0, nullptr);
        FrSetPosition(m_screen, FrPoint{0, 0}, FrSize{800, 600});
    }

    // Takes things down from the frames inwards: the login frame goes while its hooks still work,
    // then the hooks, then the frames' context, and only then the client and its connection.
    void TearDown() override {
        // Some tests destroy the login frame themselves, so the stored id may be 0 or no longer
        // name a live frame.
        if (m_login && FrIsValid(m_login)) FrDestroy(m_login);
        PregameSetHooksPart(&PregameHooks::login, nullptr);
        ControlTextTest::TearDown();
        ShutdownClient();
        GcConnForgetAuthServer();
        Stop();
        MsgKeyBlockSet(nullptr);
        Self() = nullptr;
    }

    // A job in the server client's context; the frames' text context is
    // current again afterwards.
    void Run(std::function<void()> job) {
        InContext(std::move(job));
        // The handshake in SetUp runs before ControlTextTest::SetUp, so there may be no frame
        // context to go back to yet.
        if (m_context) PropSetCurrent(m_context);
    }

    // Delivers the bytes to the client as one receive event. They are taken by value, so the
    // buffer the event points at lives until the callback has returned.
    void Data(Sock& s, std::vector<uint8_t> bytes) {
        ExeSockRecvData d{0, 0, bytes.data(), uint32_t(bytes.size()), 0};
        GcConnSocketProc(AsExe(&s), EXE_SOCK_DATA, &d, &s.user);
    }

    // The account content query in the server client's context, answered.
    static void QueryContent() {
        // A static member, because its address goes into ActAccountHooks as a plain function
        // pointer; it finds the fixture through Self().
        Self()->Run([] { GcAccountContentQuery(); });
        Self()->PumpAuth();
    }

    // Moves bytes both ways until client and peer are quiet.
    void PumpAuth() {
        // One round polls the client, gives its bytes to the peer, lets the peer act and returns
        // the peer's output. A round that moved nothing ends the loop, since neither side then has
        // anything left to react to; the limit of 30 stops two sides that keep talking.
        Sock& s = g_socks[0];
        for (int i = 0; i < 30; ++i) {
            InContext([] { GcPoll(); });
            bool moved = false;
            if (!s.sent.empty()) {
                EXPECT_TRUE(auth->server.Receive(s.sent.data(), uint32_t(s.sent.size())));
                s.sent.clear();
                moved = true;
            }
            EXPECT_TRUE(auth->Step()) << auth->problem;
            std::vector<uint8_t> out = auth->server.TakeOutput();
            // Output is taken from the peer even when the socket is closed, and then dropped:
            // after a close the client must not get another data event.
            if (!out.empty() && !s.closed) {
                Data(s, out);
                moved = true;
            }
            Pass();
            if (!moved) break;
        }
        if (m_context) PropSetCurrent(m_context);
    }

    // Plays the server's half of the handshake by hand. The key reply goes out only after the peer
    // has read the client's first bytes, and the greeting only after the key exchange has been
    // pumped through.
    void OpenAuth() {
        UseKeyOf(auth->server);
        Sock& s = g_socks[0];
        ExeSockConnectData d{};
        d.connectValue = s.connectValue;
        d.peer = s.address;
        // Set before the event is raised: until then FClose would count the socket as a pending
        // attempt and FShutdown would ignore it.
        s.connected = true;
        ASSERT_EQ(GcConnSocketProc(AsExe(&s), EXE_SOCK_CONNECTED, &d, &s.user), 1u);
        Pass();
        ASSERT_TRUE(auth->server.Receive(s.sent.data(), uint32_t(s.sent.size())));
        s.sent.clear();
        auth->server.SendKeyReply(kKey);
        PumpAuth();
        auth->Greet();
        PumpAuth();
    }

    // Hands the notices the client posted since the last call to the frames.
    void Deliver() {
        // The size is read again in each pass, so notices that the frames cause while handling an
        // earlier one are delivered in the same call.
        while (m_delivered < Notices().size()) {
            // Copied and counted before the broadcast. Handling it may post more notices, which
            // could move the stored ones, and a nested Deliver must not hand out the same one
            // twice.
            const gccontext::Posted p = Notices()[m_delivered++];
            FrPlatformEventMsg m{{p.code, 0, uint32_t(p.data.size())}, p.data.data()};
            FrMsgBroadcastSystem(FR_MSG_PLATFORM_EVENT, reinterpret_cast<FrWord>(&m), 0);
        }
    }

    // The first call also delivers what was posted during the handshake in SetUp, so the new frame
    // hears of the greeting. A later call in the same test delivers only what came after that.
    void Open() {
        m_login = FrCreate(m_screen, FRAME_STYLE_FILL_PARENT, 0, ActFrLogin, 0, nullptr);
        Deliver();
    }
    FrameId Dialog() const { return FrGetChild(m_login, ACT_FR_LOGIN_DIALOG); }
    // The entries are not direct children of the dialog: they sit in the control held by a
    // wrapper, and that is the frame whose child ids Type expects.
    FrameId Control() const {
        return ActLoginWrapperControl(FrGetChild(Dialog(), ACT_DLG_LOGIN_CONTROL));
    }
    // What typing does: the entry takes the text and tells its parent.
    static void TypeInto(FrameId entry, const char16_t* text) {
        CtlEditSetText(entry, text);
        FrNotifyParent(entry, CTLEDIT_NOTIFY_CHANGED, 0, 0);
    }
    void Type(uint32_t entry, const char16_t* text) {
        TypeInto(FrGetChild(Control(), entry), text);
    }
    // The hook behind the button has already pumped the server's answer by the time CtlSend64
    // returns, so after Deliver a test can check the outcome at once.
    void Click(FrameId button) {
        CtlSend64(button);
        Deliver();
    }
    void LogIn(const char16_t* account, const char16_t* password) {
        Type(ACT_LOGIN_EDIT_ACCOUNT, account);
        Type(ACT_LOGIN_EDIT_PASSWORD, password);
        Click(FrGetChild(Dialog(), ACT_DLG_LOGIN_BTN_LOGIN));
    }
    // Counts over the whole life of the peer, that is the whole test. A test with several rounds
    // has to subtract the count it took at the start of the round.
    uint32_t PeerCount(uint32_t code) const {
        uint32_t n = 0;
        for (uint32_t c : auth->codes) n += c == code;
        return n;
    }

    std::unique_ptr<CTsAuthPeer> auth;
    // Raised by the last hook in the table, the network diagnostic.
    uint32_t netDiags = 0;
    FrameId m_screen = 0, m_login = 0;
    // Index of the first notice the frames have not seen. It only grows, so each notice is handed
    // over once.
    size_t m_delivered = 0;
};

TEST_F(UiLoginTest, TypedCredentialsLogInAndReachTheCharacterList) {
    Open();
    ASSERT_TRUE(FrGetChild(m_login, ACT_FR_LOGIN_BOTTOM_BAR));
    const FrameId button = FrGetChild(Dialog(), ACT_DLG_LOGIN_BTN_LOGIN);
    EXPECT_FALSE(FrIsEnabled(button)) << "no entries yet";
    Type(ACT_LOGIN_EDIT_ACCOUNT, u"Tester@Example");
    EXPECT_FALSE(FrIsEnabled(button)) << "no password yet";
    Type(ACT_LOGIN_EDIT_PASSWORD, u"correct horse");
    EXPECT_TRUE(FrIsEnabled(button));
    Click(button);
    EXPECT_EQ(auth->loginsAccepted, 1u);
    // One code 6 and nothing else: the parent hears of the login a single time.
    ASSERT_EQ(Log().codes, std::vector<uint32_t>{6});
    EXPECT_EQ(Log().reply.result, 0u);
    EXPECT_EQ(std::u16string(Log().reply.account), u"Tester@Example");
    // The peer's two characters: the first is current after the login.
    EXPECT_EQ(std::u16string(Log().reply.character), u"Alpha");
    EXPECT_FALSE(FrIsEnabled(m_login)) << "the finished screen takes no input";
}

TEST_F(UiLoginTest, NetworkDiagnosticButtonRunsTheDiagnostic) {
    Open();
    const FrameId diag = FrGetChild(Dialog(), ACT_DLG_LOGIN_BTN_NETDIAG);
    ASSERT_TRUE(diag);
    Click(diag);
    EXPECT_EQ(netDiags, 1u);
    // The sum covers both outcomes, so a login attempt that the peer turned down would be noticed
    // too.
    EXPECT_EQ(auth->loginsAccepted + auth->loginsRefused, 0u) << "no login for the diagnostic";
}

// A territory whose accounts belong to a regional account service: the
// configured domain is shown behind the typed name and logged in with it; a
// name with its own "@" goes as typed.
TEST_F(UiLoginTest, RegionalTerritoryAppendsTheConfiguredSuffix) {
    const char settings[] = "zv-settings 1\naccount.suffix5 = @north.example\n";
    // The size leaves out the terminating zero of the literal.
    ASSERT_TRUE(CfgSettingsLoadText(settings, uint32_t(sizeof(settings) - 1), nullptr));
    Open();
    // Row 1 of the territory list is login control mode 1.
    const FrameId list = FrGetChild(Dialog(), ACT_DLG_LOGIN_TERRITORY);
    // The selection is made with one message and then reported with a second call, just as
    // TypeInto sets the text and then notifies.
    FrSendMsg(list, CTLDROPLIST_SELECT, 1, 0);
    FrNotifyParent(list, CTLDROPLIST_NOTIFY_SELECTED, 1, 0);
    Type(ACT_LOGIN_EDIT_ACCOUNT, u"tester");
    // The suffix is a label placed inside the account entry as its child 0; when no suffix
    // applies, that child does not exist.
    const FrameId label = FrGetChild(FrGetChild(Control(), ACT_LOGIN_EDIT_ACCOUNT), 0);
    ASSERT_TRUE(label) << "no suffix shown";
    Array<char16_t> shown;
    CtlTextGet(label, &shown);
    EXPECT_EQ(std::u16string(shown.Data()),
              std::u16string(TextEncodeFmt(8, TEXT_PARAM_STR1, u"@north.example", TEXT_PARAM_END)));
    Type(ACT_LOGIN_EDIT_PASSWORD, u"correct horse");
    Click(FrGetChild(Dialog(), ACT_DLG_LOGIN_BTN_LOGIN));
    ASSERT_EQ(Log().codes, std::vector<uint32_t>{6});
    // The suffix is joined to the typed name for the login itself and is not just display:
    // "tester" and "@north.example" give the account the reply carries.
    EXPECT_EQ(std::u16string(Log().reply.account), u"tester@north.example");
    // Destroyed before the second round, because Open creates the login frame under the same
    // parent with the same id.
    FrDestroy(m_login);

    Log() = ParentLog{};
    Open();
    FrSendMsg(FrGetChild(Dialog(), ACT_DLG_LOGIN_TERRITORY), CTLDROPLIST_SELECT, 1, 0);
    FrNotifyParent(FrGetChild(Dialog(), ACT_DLG_LOGIN_TERRITORY), CTLDROPLIST_NOTIFY_SELECTED, 1,
                   0);
    Type(ACT_LOGIN_EDIT_ACCOUNT, u"Tester@Example");
    EXPECT_FALSE(FrGetChild(FrGetChild(Control(), ACT_LOGIN_EDIT_ACCOUNT), 0));
    // The settings are global to the program; dropping them keeps the suffix from showing up in
    // other tests.
    CfgSettingsShutdown();
}

TEST(ActAccountSuffixTest, IndexByModeLanguageAndRegion) {
    struct Case {
        const char16_t* text;
        uint32_t mode, language;
        int32_t region;
        uint32_t index;
    };
    // The rows fix the order in which the index is chosen. A name with an "@" gives 0 whatever the
    // mode. Then the mode decides: 2 gives 6, and 1 gives 5 even with language 6 and region 1.
    // Then the language: 1, 6 and 8 give 1, 3 and 4, so language 1 beats region 4. Last comes the
    // region, where 1, 3 and 4 stand for themselves and 2 or -1 give 0. An empty name is treated
    // like one without an "@".
    const Case cases[] = {
        {u"kim", 2, 0, -1, 6}, {u"kim", 1, 6, 1, 5},  {u"kim@x", 1, 0, -1, 0}, {u"kim", 0, 1, 4, 1},
        {u"kim", 3, 6, -1, 3}, {u"kim", 0, 8, -1, 4}, {u"kim", 0, 0, 3, 3},    {u"kim", 3, 0, 1, 1},
        {u"kim", 0, 0, 2, 0},  {u"kim", 0, 0, -1, 0}, {u"", 0, 0, 4, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ActAccountSuffixIndex(c.text, c.mode, c.language, c.region), c.index)
            << c.mode << " " << c.language << " " << c.region;
    // The domains come from the settings; malformed ones are refused.
    const char settings[] =
        "zv-settings 1\naccount.suffix1 = @east.example\naccount.suffix3 = west.example\n"
        "account.suffix4 = @South.example\n";
    // The load succeeds with the malformed entries in the text; they are turned down when looked
    // up, by a null result.
    ASSERT_TRUE(CfgSettingsLoadText(settings, uint32_t(sizeof(settings) - 1), nullptr));
    EXPECT_EQ(std::u16string(ActAccountSuffixString(1)), u"@east.example");
    EXPECT_EQ(ActAccountSuffixString(3), nullptr) << "no at sign";
    EXPECT_EQ(ActAccountSuffixString(4), nullptr) << "upper case";
    EXPECT_EQ(ActAccountSuffixString(6), nullptr) << "not set";
    CfgSettingsShutdown();
}

// The rating notice follows the region the auth server reports: region 1
// shows it, any other removes it.
TEST_F(UiLoginTest, RatingNoticeFollowsTheServerRegion) {
    char16_t images[8];
    FileMakeName(106033, images);
    std::u16string lower(images);
    // Only A to Z change: adding 32 takes 'A' (65) to 'a' (97). The fake file is registered under
    // the lower-case form of the name.
    for (char16_t& c : lower) c = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    FakeAddFile(lower);
    Open();
    // Sends the session event straight to the frames without the peer. The four data bytes are the
    // parameter itself, so the frames have to read them before the broadcast returns.
    auto region = [](uint32_t value) {
        FrPlatformEventMsg m{{GC_EVENT_SESSION, 0, 4}, &value};
        FrMsgBroadcastSystem(FR_MSG_PLATFORM_EVENT, reinterpret_cast<FrWord>(&m), 0);
    };
    auto shown = [this] {
        return std::vector<bool>{FrGetChild(m_login, ACT_FR_LOGIN_RATING) != 0,
                                 FrGetChild(m_login, ACT_FR_LOGIN_RATING_REASON) != 0,
                                 FrGetChild(m_login, ACT_FR_LOGIN_RATING_TEXT) != 0};
    };
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false})) << "region 77 from the greeting";
    region(1);
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, true}));
    const FrameId notice = FrGetChild(m_login, ACT_FR_LOGIN_RATING);
    region(1);
    // The same frame id shows that the notice was left alone and not destroyed and built again.
    EXPECT_EQ(FrGetChild(m_login, ACT_FR_LOGIN_RATING), notice) << "the same region keeps it";
    region(2);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
}

TEST_F(UiLoginTest, WrongPasswordShowsTheErrorBoxAndKeepsTheAccount) {
    Open();
    LogIn(u"Tester@Example", u"wrong horse");
    EXPECT_EQ(auth->loginsRefused, 1u);
    // A refused login stays inside the login frame; the parent is told nothing.
    EXPECT_TRUE(Log().codes.empty());
    EXPECT_NE(FrGetChild(Dialog(), ACT_DLG_LOGIN_BOX), 0u) << "the error box";
    EXPECT_FALSE(FrIsEnabled(Dialog()));
    // Closing the box: the password is gone, the account stays, the dialog takes input.
    FrNotifyParent(FrGetChild(Dialog(), ACT_DLG_LOGIN_BOX), 6, 0, 0);
    EXPECT_EQ(FrGetChild(Dialog(), ACT_DLG_LOGIN_BOX), 0u);
    EXPECT_TRUE(FrIsEnabled(Dialog()));
    EXPECT_EQ(CtlQuery66Zero(FrGetChild(Control(), ACT_LOGIN_EDIT_PASSWORD)), 0u);
    // The query gives the length of the entry's text: "Tester@Example" is 6 + 1 + 7 = 14
    // characters.
    EXPECT_EQ(CtlQuery66Zero(FrGetChild(Control(), ACT_LOGIN_EDIT_ACCOUNT)), 14u);
}

TEST_F(UiLoginTest, MalformedAccountNeverReachesTheServer) {
    Open();
    // One name without an "@", one with nothing after it and one with a character that is not
    // accepted. The first is refused because no suffix is configured here to complete it.
    const char16_t* const names[] = {u"tester", u"tester@", u"te!ster@example"};
    for (const char16_t* name : names) {
        SCOPED_TRACE(testing::Message() << std::string(name, name + std::u16string(name).size()));
        LogIn(name, u"correct horse");
        const FrameId box = FrGetChild(Dialog(), ACT_DLG_LOGIN_BOX);
        ASSERT_NE(box, 0u) << "no refusal for a malformed name";
        // The box has to be closed in each round, since the dialog takes no input while it is up.
        FrNotifyParent(box, 6, 0, 0);
    }
    // Counted once after the loop, so it covers the three names together. Message 18 is the one
    // that carries a login to the peer.
    EXPECT_EQ(PeerCount(18), 0u) << "a login message was sent";
    EXPECT_TRUE(Log().codes.empty());
}

TEST_F(UiLoginTest, PasswordEntryHoldsWhatTheCredentialsCarry) {
    Open();
    // 450 typed characters: the entry keeps 404, the credentials carry the first 100.
    std::u16string typed;
    for (int i = 0; i < 450; ++i) typed.push_back(char16_t(u'a' + i % 26));
    Type(ACT_LOGIN_EDIT_PASSWORD, typed.c_str());
    EXPECT_EQ(CtlQuery66Zero(FrGetChild(Control(), ACT_LOGIN_EDIT_PASSWORD)), 404u);
    ActLoginCredentials c;
    // Filled with a pattern first, so bytes the dialog does not write would show up as 0x55 in the
    // check below.
    std::memset(&c, 0x55, sizeof(c));
    FrSendMsg(Dialog(), ACT_DLG_LOGIN_MSG_CREDENTIALS, reinterpret_cast<FrWord>(&c), 0);
    EXPECT_EQ(std::u16string(c.password), typed.substr(0, 100));
    // The record is zero-filled before it is filled: nothing of the old bytes is left.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&c);
    for (size_t i = 330; i < 532; ++i) ASSERT_EQ(bytes[i], 0u) << i;
    ActLoginCredentialsWipe(&c);
    // The wipe has to clear the whole record, password included, not just up to the end of the
    // strings.
    for (size_t i = 0; i < sizeof(c); ++i) ASSERT_EQ(bytes[i], 0u) << i;
}

// A 404-character password logs in with its first 100 characters, and the
// auth server is told the length the player typed.
TEST_F(UiLoginTest, LongPasswordReportsItsTypedLength) {
    Open();
    std::u16string typed;
    for (int i = 0; i < 404; ++i) typed.push_back(char16_t(u'A' + i % 26));
    // The peer compares against the cut password. The 404 typed characters just fit the entry, so
    // the reported length is 404 while the password that is checked has 100.
    auth->password = typed.substr(0, 100);
    LogIn(u"Tester@Example", typed.c_str());
    EXPECT_EQ(auth->loginsAccepted, 1u);
    EXPECT_EQ(auth->passwordLength, 404u);
}

TEST_F(UiLoginTest, UnvalidatedAccountAsksFirstAndGoingOnCompletes) {
    const struct {
        uint32_t status;
        uint32_t code;  // the validation dialog's answer
        std::vector<uint32_t> parent;
        uint32_t logoutsAfter;  // auth message 13 (logout) sent after the answer
    } cases[] = {
        {2, 8, {6}, 0},  // go on: complete
        {3, 8, {6}, 0},
        {2, 7, {}, 1},  // give up: logged out, back to the dialog
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << c.status << " code " << c.code);
        Log() = ParentLog{};
        // Set before the login, as the status travels in the peer's login answer. Both 2 and 3
        // bring up the validation dialog.
        auth->accountStatus = c.status;
        Open();
        LogIn(u"Tester@Example", u"correct horse");
        const FrameId validation = FrGetChild(m_login, ACT_FR_LOGIN_VALIDATION);
        ASSERT_NE(validation, 0u);
        EXPECT_FALSE(FrIsShown(Dialog()));
        // The peer has accepted the login by now, but the parent must not hear of it until the
        // question is answered.
        EXPECT_TRUE(Log().codes.empty());
        FrNotifyParent(validation, c.code, 0, 0);
        Deliver();
        EXPECT_EQ(Log().codes, c.parent);
        EXPECT_EQ(FrGetChild(m_login, ACT_FR_LOGIN_VALIDATION), 0u);
        if (c.parent.empty()) {
            EXPECT_TRUE(FrIsShown(Dialog()));
        }
        // Each round starts from a new login frame, while the connection and the peer carry on
        // from the round before.
        FrDestroy(m_login);
        m_login = 0;
    }
}

TEST_F(UiLoginTest, ResendingTheValidationMailConfirmsAndGoesOn) {
    auth->accountStatus = 2;
    Open();
    LogIn(u"Tester@Example", u"correct horse");
    const FrameId validation = FrGetChild(m_login, ACT_FR_LOGIN_VALIDATION);
    ASSERT_NE(validation, 0u);
    // The resend link (child 2, code 7): message 23 goes out, its answer comes back.
    FrNotifyParent(FrGetChild(validation, ACT_VALIDATION_RESEND), 7, 0, 0);
    Deliver();
    // The click went through the resend hook to the peer and back before this point; Deliver then
    // let the answer replace the validation dialog with a confirmation box. The login counts as
    // complete only when that box is closed.
    EXPECT_EQ(auth->resends, 1u);
    EXPECT_EQ(FrGetChild(m_login, ACT_FR_LOGIN_VALIDATION), 0u);
    const FrameId box = FrGetChild(m_login, ACT_FR_LOGIN_BOX_VALIDATED);
    ASSERT_NE(box, 0u) << "the confirmation box";
    FrNotifyParent(box, 6, 0, 0);
    Deliver();
    EXPECT_EQ(Log().codes, std::vector<uint32_t>{6});
}

TEST_F(UiLoginTest, MatrixCardAsksForTheCellsAndSendsTheAnswer) {
    // The card's background texture is there (file 282827).
    char16_t background[8];
    FileMakeName(282827, background);
    std::u16string lower(background);
    for (char16_t& c : lower) c = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    FakeAddFile(lower);
    // Positions count row by row through nine columns from 0: 80 = 8 x 9 + 8 is row 9, column 9,
    // and 40 = 4 x 9 + 4 is row 5, column 5. The marks follow the order given here, so 80 is
    // marked "2" and 40 is marked "3".
    auth->matrixCells = {0, 80, 40};
    auth->matrixAnswer = u"123456";
    Open();
    LogIn(u"Tester@Example", u"correct horse");
    const FrameId card = FrGetChild(m_login, ACT_FR_LOGIN_MATRIX);
    ASSERT_NE(card, 0u);
    EXPECT_TRUE(Log().codes.empty());
    // Positions 0, 80 and 40 mark cells (1, 1), (9, 9) and (5, 5): ids row x 10 + column.
    const FrameId grid = FrGetChild(card, ACT_MATRIX_GRID);
    // Besides the three marks this checks the headers: ids 1 to 9 carry the column letters A to I,
    // and the ids with column 0 carry the row digits, such as 90 for row 9.
    const struct {
        uint32_t id;
        const char16_t* text;
    } marks[] = {{11, u"1"}, {99, u"2"}, {55, u"3"}, {10, u"1"}, {1, u"A"}, {9, u"I"}, {90, u"9"}};
    for (const auto& m : marks) {
        Array<char16_t> text;
        CtlTextGet(FrGetChild(FrGetChild(grid, m.id), 0), &text);
        const std::u16string expected = TextEncodeFmt(8, TEXT_PARAM_STR1, m.text, TEXT_PARAM_END);
        // An empty text may have no buffer, so the data pointer is used only when there are
        // characters.
        EXPECT_EQ(std::u16string(text.Count() ? text.Data() : u""), expected) << m.id;
        text.Free();
    }
    // Headers are tinted with the bytes {255, 0, 0, 127}, the challenged cells
    // with {0, 255, 0, 127} (named R,G,B,A from {B, G, R, A} as the engine decodes them);
    // every cell lays the card's background on layer 1.
    CtlPatchFrameTable();
    FrSetPosition(card, FrPoint{0, 0}, FrSize{480, 400});  // as the login frame's form places it
    Paint();
    // Cell 22 is neither header nor asked for: it must have no tint on layer 0, yet still has the
    // background on layer 1.
    const struct {
        uint32_t id;
        std::vector<std::string> tint;
    } cells[] = {{11, {"model:" + CtlSolid(0, 255, 0, 127, 0, 0)}},
                 {10, {"model:" + CtlSolid(0, 0, 255, 127, 0, 0)}},
                 {1, {"model:" + CtlSolid(0, 0, 255, 127, 0, 0)}},
                 {22, {}}};
    for (const auto& c : cells) {
        std::vector<std::string> kinds;
        for (const CtlItem& it : CtlLayerItems(FrGetChild(grid, c.id), 0)) kinds.push_back(it.kind);
        EXPECT_EQ(kinds, c.tint) << c.id;
        EXPECT_EQ(CtlLayerItems(FrGetChild(grid, c.id), 1).size(), 1u) << c.id;
    }
    // A wrong answer: the error dialog; the card stays.
    const FrameId entry = FrGetChild(card, ACT_MATRIX_ENTRY);
    TypeInto(entry, u"999999");
    Click(FrGetChild(card, ACT_MATRIX_OK));
    EXPECT_EQ(auth->loginCode, u"999999");
    ASSERT_NE(FrGetChild(m_login, ACT_FR_LOGIN_MATRIX_ERROR), 0u);
    EXPECT_TRUE(Log().codes.empty());
    // Removes the error dialog by hand, then the same card and the same entry are used for the
    // second try.
    FrDestroy(FrGetChild(m_login, ACT_FR_LOGIN_MATRIX_ERROR));
    // The right one completes the login.
    TypeInto(entry, u"123456");
    Click(FrGetChild(card, ACT_MATRIX_OK));
    EXPECT_EQ(auth->loginCode, u"123456");
    EXPECT_EQ(Log().codes, std::vector<uint32_t>{6});
    EXPECT_EQ(FrGetChild(m_login, ACT_FR_LOGIN_MATRIX), 0u);
}

// A second accepted answer while the card shows is no new login: the card
// stays, alone (it used to end the client on a second card).
TEST_F(UiLoginTest, SecondLoginAnswerDuringTheMatrixCardIsIgnored) {
    auth->matrixCells = {1, 2, 3};
    Open();
    LogIn(u"Tester@Example", u"correct horse");
    const FrameId card = FrGetChild(m_login, ACT_FR_LOGIN_MATRIX);
    ASSERT_NE(card, 0u);
    GcLoginRecord again{};
    again.haveExtraBytes = 1;
    again.extraBytes[0] = 5;
    // The result holds the address of the local record and is itself passed by address, so both
    // must stay alive until FrNotifyParent returns.
    const ActLoginResult result{&again, 0};
    // Sent in the dialog's name with code 6, as if the dialog had reported an accepted login
    // again.
    FrNotifyParent(Dialog(), 6, reinterpret_cast<FrWord>(&result), 0);
    EXPECT_EQ(FrGetChild(m_login, ACT_FR_LOGIN_MATRIX), card);
    EXPECT_EQ(FrGetChild(m_login, ACT_FR_LOGIN_MATRIX_ERROR), 0u);
    EXPECT_TRUE(Log().codes.empty());
    EXPECT_EQ(PeerCount(13), 0u) << "still logged in";
}

TEST_F(UiLoginTest, MatrixAnswerAndKeypadStopAtTenCharacters) {
    auth->matrixCells = {1, 2, 3};
    Open();
    LogIn(u"Tester@Example", u"correct horse");
    const FrameId card = FrGetChild(m_login, ACT_FR_LOGIN_MATRIX);
    ASSERT_NE(card, 0u);
    const FrameId entry = FrGetChild(card, ACT_MATRIX_ENTRY);
    // 16 characters are offered and 10 are kept.
    TypeInto(entry, u"0123456789ABCDEF");
    EXPECT_EQ(CtlQuery66Zero(entry), 10u);
    // Emptied first, because the keypad adds to what the entry already holds.
    TypeInto(entry, u"");
    const FrameId pad = FrGetChild(card, ACT_MATRIX_PAD);
    // The 14 clicks are the digits 0 to 9 and then 0 to 3 again; the last four find the entry full
    // and change nothing.
    for (int i = 0; i < 14; ++i) Click(FrGetChild(pad, uint32_t(i % 10)));
    char16_t answer[16] = {};
    CtlEditGetText(entry, 16, answer);
    EXPECT_EQ(std::u16string(answer), u"0123456789");
    Click(FrGetChild(pad, 10));  // the clear button
    EXPECT_EQ(CtlQuery66Zero(entry), 0u);
}

TEST_F(UiLoginTest, MatrixCellsOutsideTheCardGiveTheLoginUp) {
    // Positions run from 0 to 80, so 81 is the first one outside. One bad position is enough: 3
    // and 7 are valid, but no card is shown at all.
    auth->matrixCells = {3, 81, 7};
    Open();
    LogIn(u"Tester@Example", u"correct horse");
    EXPECT_EQ(FrGetChild(m_login, ACT_FR_LOGIN_MATRIX), 0u);
    EXPECT_NE(FrGetChild(m_login, ACT_FR_LOGIN_MATRIX_ERROR), 0u);
    EXPECT_TRUE(Log().codes.empty());
    // The peer had accepted the login, so giving up has to log the account out again.
    EXPECT_EQ(PeerCount(13), 1u) << "logged out";
}

TEST_F(UiLoginTest, NewerAgreementIsAskedForAndItsAnswerDecides) {
    // The dialog's answer (code 6 with the version it showed, or 7) as it
    // tells the login frame.
    const struct {
        uint32_t code;
        std::vector<uint32_t> parent;
        uint32_t loginOptions, logouts;
    } cases[] = {
        {6, {6}, 1, 0},
        {7, {}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Log() = ParentLog{};
        // Set again in each round, so that the second round starts with an outstanding agreement
        // no matter what the first answer changed at the peer.
        auth->agreementVersion = kTerritory3Agreement - 1;
        // The peer's counters run on through both rounds, so only the differences from here are
        // checked.
        const uint32_t options = auth->loginOptions, logouts = PeerCount(13);
        Open();
        LogIn(u"Tester@Example", u"correct horse");
        const FrameId eula = FrGetChild(m_login, ACT_FR_LOGIN_EULA);
        ASSERT_NE(eula, 0u);
        EXPECT_FALSE(FrIsShown(Dialog()));
        EXPECT_TRUE(Log().codes.empty());
        // No agreement file here: only declining is possible in the dialog itself.
        EXPECT_FALSE(FrIsEnabled(FrGetChild(eula, ACT_EULA_ACCEPT)));
        EXPECT_TRUE(FrIsEnabled(FrGetChild(eula, ACT_EULA_DECLINE)));
        // Sent in the dialog's name, because its accept button is disabled without the agreement
        // text. The version travels with the code and is what the peer must receive after an
        // acceptance.
        FrNotifyParent(eula, c.code, kTerritory3Agreement, 0);
        PumpAuth();
        Deliver();
        EXPECT_EQ(Log().codes, c.parent);
        EXPECT_EQ(FrGetChild(m_login, ACT_FR_LOGIN_EULA), 0u);
        EXPECT_EQ(auth->loginOptions - options, c.loginOptions);
        if (c.loginOptions) {
            EXPECT_EQ(auth->loginOption, kTerritory3Agreement);
        } else {
            EXPECT_TRUE(FrIsShown(Dialog()));
        }
        EXPECT_EQ(PeerCount(13) - logouts, c.logouts);
        FrDestroy(m_login);
        m_login = 0;
    }
}

TEST_F(UiLoginTest, MessageOfTheDayHoldsTheWeeklyEntriesOnceTheRegionIsKnown) {
    Open();
    const FrameId motd = FrGetChild(m_login, ACT_FR_LOGIN_MOTD);
    ASSERT_NE(motd, 0u);
    FrameId list = 0;
    // The entries are children of the view's content frame, not of the view, so the view is asked
    // for that frame and writes its id into list.
    FrSendMsg(FrGetChild(motd, 1), CTLVIEW_GETCONTENT, 0, reinterpret_cast<FrWord>(&list));
    ASSERT_NE(list, 0u);
    // 2024-02-29 12:00 is in no season: the two weekly entries (week 1186:
    // bonus ids 132 and 6), the first expanded.
    ASSERT_NE(FrGetChild(list, 0), 0u);
    ASSERT_NE(FrGetChild(list, 1), 0u);
    EXPECT_EQ(FrGetChild(list, 2), 0u);
    // Child 2 of an entry is its body, and only the first entry starts with it open.
    EXPECT_TRUE(FrIsVisible(FrGetChild(FrGetChild(list, 0), 2))) << "the first body is open";
    EXPECT_FALSE(FrIsVisible(FrGetChild(FrGetChild(list, 1), 2)));
    // The dialog's "new account" goes up as the frame's code 7.
    FrNotifyParent(Dialog(), 7, 0, 0);
    EXPECT_EQ(Log().codes, std::vector<uint32_t>{7}) << "asked for a new account";
}

TEST_F(UiLoginTest, ReauthenticationAsksOnlyForThePassword) {
    Open();
    LogIn(u"Tester@Example", u"correct horse");
    // The login has to be complete first: the second dialog takes its account name from it.
    ASSERT_EQ(Log().codes, std::vector<uint32_t>{6});
    Log() = ParentLog{};
    // Created with child id 0, so ParentProc logs its notifications just as it does those of the
    // login frame.
    const FrameId auth2 = FrCreate(m_screen, 0, 0, ActDlgAuth, 0, nullptr);
    const FrameId control = ActLoginWrapperControl(FrGetChild(auth2, ACT_AUTH_LOGIN));
    const FrameId account = FrGetChild(control, ACT_LOGIN_EDIT_ACCOUNT);
    char16_t name[64] = {};
    CtlEditGetText(account, 64, name);
    EXPECT_EQ(std::u16string(name), u"Tester@Example");
    EXPECT_FALSE(FrIsEnabled(account)) << "the account is fixed";
    EXPECT_EQ(FrGetChild(control, ACT_LOGIN_BTN_REMEMBER), 0u) << "no remember switch";
    const FrameId button = FrGetChild(auth2, ACT_AUTH_BTN_LOGIN);
    EXPECT_FALSE(FrIsEnabled(button));
    // The counts run on from the login above, which was the first accepted one: the wrong password
    // leaves accepted at 1 and makes refused 1, the right one makes accepted 2 and leaves refused
    // at 1.
    const struct {
        const char16_t* password;
        uint32_t accepted, refused;
        std::vector<uint32_t> parent;
        bool errorBox;
    } cases[] = {
        {u"wrong horse", 1, 1, {}, true},
        {u"correct horse", 2, 1, {6}, false},
    };
    for (const auto& c : cases) {
        TypeInto(FrGetChild(control, ACT_LOGIN_EDIT_PASSWORD), c.password);
        EXPECT_TRUE(FrIsEnabled(button));
        Click(button);
        EXPECT_EQ(auth->loginsAccepted, c.accepted);
        EXPECT_EQ(auth->loginsRefused, c.refused);
        EXPECT_EQ(Log().codes, c.parent);
        const FrameId error = FrGetChild(auth2, ACT_AUTH_ERROR_B);
        EXPECT_EQ(error != 0, c.errorBox);
        if (error) {
            EXPECT_FALSE(FrIsEnabled(auth2));
            // Closing the error box gives the dialog its input back, without which the next round
            // could not type or click.
            FrNotifyParent(error, 6, 0, 0);
            EXPECT_TRUE(FrIsEnabled(auth2));
        }
    }
    // Destroyed here because TearDown knows only the login frame in m_login.
    FrDestroy(auth2);
}

TEST(UiLoginEula, OnlyTerritoriesWithARowAskForAnAgreement) {
    // -1 (none yet) and -2 (international) have no row: no agreement, no read
    // outside the seven-row table.
    EXPECT_EQ(ActFrLoginEulaVersion(-1), 0u);
    EXPECT_EQ(ActFrLoginEulaVersion(-2), 0u);
    // The seven rows have the indexes 0 to 6, so 7 is the first value past the end.
    EXPECT_EQ(ActFrLoginEulaVersion(7), 0u);
}

TEST(UiLoginEula, TheByteOrderMarkIsNotShown) {
    const struct {
        std::u16string text;
        std::u16string shown;
    } cases[] = {
        {u"\xFEFFTerms", u"Terms"}, {u"Terms", u"Terms"}, {u"\xFEFF", u""}, {u"", u""},
        {u"T\xFEFF", u"T\xFEFF"},  // only a leading mark is dropped
    };
    for (const auto& c : cases) {
        // Starts at a value that no case expects, so a call that failed to write the count would
        // be noticed.
        uint32_t chars = 99;
        const char16_t* body = ActEulaBody(c.text.c_str(), uint32_t(c.text.size()), &chars);
        // Body and count have to move together: when the mark is skipped the count drops by one,
        // so a text that is only the mark gives length 0.
        EXPECT_EQ(std::u16string(body, chars), c.shown);
    }
}

TEST(UiLoginMatrix, CellIdsAndPositions) {
    const struct {
        uint32_t row, column, id;
    } cells[] = {{0, 0, 0}, {1, 1, 11}, {9, 9, 99}, {5, 0, 50}, {0, 7, 7}};
    // The id is row x 10 + column, so row 5, column 0 is 50 and row 0, column 7 is 7. Row 0 and
    // column 0 are the headers.
    for (const auto& c : cells) EXPECT_EQ(ActMatrixCellId(c.row, c.column), c.id);
    // 80 is the last valid position and 81 the first invalid one; a single bad entry fails the
    // whole set.
    const uint32_t good[3] = {0, 40, 80}, bad[3] = {0, 81, 2};
    EXPECT_EQ(ActMatrixPositionsValid(good), 1u);
    EXPECT_EQ(ActMatrixPositionsValid(bad), 0u);
}

}  // namespace

namespace {

// The account window after a login: the type word of the login answer
// chooses its topics, and its content page's timed-content query goes to
// the peer and its answer back into the page.
TEST_F(UiLoginTest, AccountWindowFollowsTheLoginAnswerAndAsksThePeer) {
    // The type and access words belong to the peer's login answer, so they have to be set before
    // the login.
    auth->accountType = 9;
    auth->access = uint64_t(1) << 62;
    Open();
    LogIn(u"Tester@Example", u"correct horse");
    ASSERT_EQ(Log().codes, std::vector<uint32_t>{6});
    // Only the content query is hooked. It pumps the peer's answer in but does not deliver it,
    // which lets the test look at the page both before and after the answer.
    static const ActAccountHooks kHooks = {
        nullptr, nullptr, nullptr, nullptr, nullptr, QueryContent,
    };
    PregameSetHooksPart(&PregameHooks::account, &kHooks);
    const FrameId menu = FrCreate(m_screen, FRAME_STYLE_FILL_PARENT, 2, ActEdit, 0, nullptr);
    Array<char16_t> title;
    CtlTextGet(FrGetChild(menu, ACT_EDIT_TITLE), &title);
    EXPECT_EQ(std::u16string(title.Data()), std::u16string(TextEncodeId(151)));
    EXPECT_FALSE(FrGetChild(menu, ACT_EDIT_TYPE_ACCOUNT_NAME));
    // The content window is created next with the same parent and the same child id, so this one
    // has to go first.
    FrDestroy(menu);

    const FrameId content = FrCreate(m_screen, ACT_EDIT_STYLE_CONTENT | FRAME_STYLE_FILL_PARENT, 2,
                                     ActEdit, 0, nullptr);
    // The query went out while the window was being created, without any click.
    EXPECT_EQ(PeerCount(21), 1u);
    FrameId major = 0;
    FrSendMsg(FrGetChild(FrGetChild(content, ACT_EDIT_CONTENT), ACT_CONTENT_LIST_MAJOR),
              CTLVIEW_GETCONTENT, 0, reinterpret_cast<FrWord>(&major));
    EXPECT_FALSE(FrGetChild(major, 0)) << "the default text waits for the answer";
    Deliver();
    // The peer's entitlements (89 and 7) own neither 68 nor 70: text 123.
    ASSERT_TRUE(FrGetChild(major, 0));
    Array<char16_t> item;
    CtlTextGet(FrGetChild(major, 0), &item);
    EXPECT_EQ(std::u16string(item.Data()), std::u16string(TextEncodeId(123)));
    EXPECT_FALSE(FrGetChild(major, 1));
    // The window goes before its hooks are taken away.
    FrDestroy(content);
    PregameSetHooksPart(&PregameHooks::account, nullptr);
}

}  // namespace

namespace {

TEST(ActLogoTest, LanguageChoosesTheVariantAndItsPlace) {
    struct Case {
        uint32_t text, user, variant;
    };
    // Either language decides; 6 wins over 7.
    const Case cases[] = {{0, 0, 0}, {6, 0, 1}, {0, 6, 1}, {7, 0, 2},
                          {0, 7, 2}, {7, 6, 1}, {6, 7, 1}, {5, 8, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ActLogoLanguageIndex(c.text, c.user), c.variant) << c.text << " " << c.user;
    // In an 800 x 600 paint rectangle: x from 400 - 256 to 400 + 256, the
    // lower edge at 600 + offset - height.
    struct Place {
        uint32_t variant, file;
        // Left, near edge, right and far edge. Row 0 spans 582 - 454 = 128, so its offset is -18
        // (600 - 18 - 128 = 454). Row 2 spans 256 with an offset of 26 and reaches 626, past the
        // 600 of the paint rectangle.
        std::vector<float> rect;
    };
    const Place places[] = {{0, 134737, {144, 454, 656, 582}},
                            {1, 164309, {144, 344, 656, 600}},
                            {2, 199311, {144, 370, 656, 626}}};
    for (const Place& p : places) {
        const ActLogoVariant& v = ActLogoGetVariant(p.variant);
        EXPECT_EQ(v.file, p.file);
        float r[4];
        ActLogoRect(v, 800, 600, r);
        EXPECT_EQ(std::vector<float>(r, r + 4), p.rect) << p.variant;
    }
}

}  // namespace
