// The report mail: preparing the context and the SMTP dialogue, against a
// scripted transport (order of replies and commands) and the loopback test
// server.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SmtpTestServer.h"
#include "client/core/EdMail.h"

namespace {

class EdMailTest : public testing::Test {
protected:
    void SetUp() override {
        m_saved = EdMailGetConfig();
        EdMailConfig c = m_saved;
        snprintf(c.endpoint, sizeof c.endpoint, "127.0.0.1:6112");
        snprintf(c.sender, sizeof c.sender, "crash@zv.test");
        snprintf(c.recipients, sizeof c.recipients, "a@zv.test; b@zv.test");
        snprintf(c.domain, sizeof c.domain, "loop.test");
        c.timeLimitMs = 5000;
        EdMailSetConfig(c);
    }
    void TearDown() override { EdMailSetConfig(m_saved); }
    EdMailConfig m_saved;
};

TEST_F(EdMailTest, PrepareBuildsSubjectNotesAndEndpoint) {
    EdMailContext m{};
    EdMailPrepare(&m, "Zv.exe", "bugs.example:6112", "Assertion", "C:\\src\\core\\Foo.cpp", 42, "",
                  "R", false);
    EXPECT_STREQ(m.host, "bugs.example");
    EXPECT_EQ(m.port, 6112u);
    EXPECT_STREQ(m.subject, "Error:Assertion Zv.exe (Foo.cpp:42)");
    EXPECT_STREQ(m.notes, "");
    EXPECT_STREQ(m.reply, "crash@zv.test");

    EdSetReplyAddress(u"player@zv.test");
    EdMailPrepare(&m, "Zv.exe", "bugs.example", "Exception", "EdError", 1009, "it broke", "R",
                  true);
    EXPECT_STREQ(m.host, "bugs.example");
    EXPECT_EQ(m.port, 25u);
    EXPECT_STREQ(m.subject, "Error:Exception Zv.exe (EdError:1009) (notes)");
    EXPECT_STREQ(m.notes, "User notes:\r\nit broke\r\n");
    EXPECT_STREQ(m.reply, "player@zv.test");
    // Unchecking the box names the fixed sender instead.
    EdMailPrepare(&m, "Zv.exe", "bugs.example", "Exception", "/src/a/b.cpp", 1, "", "R", false);
    EXPECT_STREQ(m.reply, "crash@zv.test");
    EXPECT_STREQ(m.subject, "Error:Exception Zv.exe (b.cpp:1)");
}

// A transport that answers from a script and records the order of events.
struct ScriptTransport {
    std::vector<std::string> chunks;  // what each recv returns, in order
    size_t next = 0;
    std::string log;  // "<" received chunk, ">" sent data
    std::string sent;
    static bool Send(void* u, const void* d, uint32_t n) {
        auto* s = static_cast<ScriptTransport*>(u);
        s->sent.append(static_cast<const char*>(d), n);
        s->log += ">" + std::string(static_cast<const char*>(d), n);
        return true;
    }
    static int32_t Recv(void* u, void* b, uint32_t n) {
        auto* s = static_cast<ScriptTransport*>(u);
        if (s->next == s->chunks.size()) return 0;
        std::string c = s->chunks[s->next++];
        if (c.size() > n) return -1;
        memcpy(b, c.data(), c.size());
        s->log += "<" + c;
        return static_cast<int32_t>(c.size());
    }
    EdMailTransport T() { return EdMailTransport{Send, Recv, this}; }
};

TEST_F(EdMailTest, MultiLineRepliesAreAcceptedAtTheirLastLine) {
    ScriptTransport s;
    s.chunks = {"220 hi\r\n",     "250-one\r\n", "250-two\r\n25",       "0 last\r\n",
                "250 ok\r\n",     "250 a\r\n",   "550 no\r\n250 b\r\n", "354 go\r\n",
                "250 queued\r\n", "221 bye\r\n"};
    EdMailContext m{};
    EdMailPrepare(&m, "Zv.exe", "x", "T", "f.cpp", 1, "", "report", false);
    EXPECT_EQ(EdMailDialogue(m, s.T()), 0u);
    // helo's answer is taken only at "250 last": the sender goes after it.
    EXPECT_NE(s.log.find("<0 last\r\n>mail from:<crash@zv.test>\r\n"), std::string::npos) << s.log;
    // One rcpt per recipient, each after its own reply; a non-matching line is passed over.
    EXPECT_NE(s.log.find("<250 ok\r\n>rcpt to:<a@zv.test>\r\n<250 a\r\n>rcpt "
                         "to:<b@zv.test>\r\n<550 no\r\n250 b\r\n>data"),
              std::string::npos)
        << s.log;
    EXPECT_EQ(s.sent.find("\x08"), std::string::npos);  // port 25: no preamble
}

TEST_F(EdMailTest, TextAfterTheCodeOfAMatchedLineCannotAnswerTheNextStep) {
    ScriptTransport s;
    // The greeting's text looks like a reply: it must not count as helo's answer.
    s.chunks = {"220 250 ready\r\n", "250 hello\r\n"};
    EdMailContext m{};
    EdMailPrepare(&m, "Zv.exe", "x", "T", "f.cpp", 1, "", "report", false);
    EXPECT_EQ(EdMailDialogue(m, s.T()), 1u);
    EXPECT_NE(s.log.find("<250 hello\r\n>mail from:"), std::string::npos) << s.log;
}

TEST_F(EdMailTest, BadPeersFailWithoutHanging) {
    struct Case {
        std::vector<std::string> chunks;
        uint32_t result;
    };
    const Case cases[] = {
        {{}, 1u},                              // closed at once
        {{"220 hi\r\n", "500 what\r\n"}, 1u},  // no 2xx for helo, then closed
        {{std::string(1461, 'x')}, 1u},        // a line longer than the reply buffer
        {{"220 a\r\n", "250 b\r\n", "250 c\r\n", "250 d\r\n", "250 e\r\n", "354 f\r\n"},
         0u},  // closed after the message
    };
    for (const Case& c : cases) {
        ScriptTransport s;
        s.chunks = c.chunks;
        EdMailContext m{};
        EdMailPrepare(&m, "Zv.exe", "x", "T", "f.cpp", 1, "", "report", false);
        EXPECT_EQ(EdMailDialogue(m, s.T()), c.result) << s.log;
    }
}

// The loopback server over a plain test connection.
uint32_t pRunLoopback(SmtpTestServer& server, EdMailContext& m) {
    intptr_t sock = SmtpTestConnect(server.Port());
    EXPECT_GE(sock, 0);
    if (sock < 0) return 99;
    EdMailTransport t{
        [](void* u, const void* d, uint32_t n) {
            return SmtpTestSend(*static_cast<intptr_t*>(u), d, n);
        },
        [](void* u, void* b, uint32_t n) { return SmtpTestRecv(*static_cast<intptr_t*>(u), b, n); },
        &sock};
    uint32_t result = EdMailDialogue(m, t);
    SmtpTestClose(sock);
    EXPECT_TRUE(server.Wait(10000));
    return result;
}

TEST_F(EdMailTest, LoopbackDialogueWithPreambleAndDotStuffing) {
    SmtpTestOptions o;
    o.preamble = true;
    o.splitReplies = true;
    SmtpTestServer server(o);
    ASSERT_TRUE(server.Ok());
    const char* report = "*--> Crash <--*\r\nAssertion: x\r\n.\r\n.hidden\r\nend";
    EdMailContext m{};
    EdMailPrepare(&m, "Zv.exe", "127.0.0.1:6112", "Assertion", "f.cpp", 9, "note", report, true);
    EXPECT_EQ(pRunLoopback(server, m), 0u);
    const SmtpTestResult& r = server.Result();
    EXPECT_EQ(r.received.substr(0, 1), "\x08") << r.received;
    EXPECT_TRUE(r.gotPreamble);
    EXPECT_EQ(r.preambleByte, 0x08);
    std::vector<std::string> expected = {"helo loop.test",
                                         "mail from:<crash@zv.test>",
                                         "rcpt to:<a@zv.test>",
                                         "rcpt to:<b@zv.test>",
                                         "data",
                                         "quit"};
    EXPECT_EQ(r.commands, expected);
    EXPECT_TRUE(r.finished);
    // The whole report arrives: the "." line is stuffed and does not end the mail.
    EXPECT_EQ(r.message.find("From: crash@zv.test <crash@zv.test>\r\nTo: a@zv.test; b@zv.test\r\n"
                             "Subject: Error:Assertion Zv.exe (f.cpp:9) (notes)\r\n"
                             "Content-Type: text/plain; charset=\"utf-8\"\r\n\r\n"),
              0u)
        << r.message;
    EXPECT_NE(r.message.find("Assertion: x\r\n..\r\n..hidden\r\nend\r\n*--> Email from <--*\r\n"),
              std::string::npos)
        << r.message;
    EXPECT_NE(r.message.find("\r\n\r\nUser notes:\r\nnote\r\n\r\n"), std::string::npos)
        << r.message;
}

TEST_F(EdMailTest, LoopbackPort25SendsNoPreambleAndRejectedRecipientFails) {
    SmtpTestOptions o;
    o.rejectRcpt = 1;
    SmtpTestServer server(o);
    ASSERT_TRUE(server.Ok());
    EdMailContext m{};
    EdMailPrepare(&m, "Zv.exe", "127.0.0.1", "Assertion", "f.cpp", 9, "", "text", true);
    EXPECT_EQ(m.port, 25u);
    EXPECT_EQ(pRunLoopback(server, m), 1u);
    EXPECT_EQ(server.Result().received.substr(0, 5), "helo ");
    EXPECT_TRUE(server.Result().message.empty());
}

}  // namespace
