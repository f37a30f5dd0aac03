#pragma once
// A loopback SMTP server for tests: listens on 127.0.0.1 at a free port,
// serves one connection with scripted replies and records every byte the
// client sent. Every wait is bounded, so a broken client fails the test
// instead of hanging it.

#include <cstdint>
#include <string>
#include <vector>

struct SmtpTestOptions {
    bool preamble = false;        // read one byte before the greeting (the 0x08 of non-25 ports)
    bool multiLineHelo = true;    // answer helo with "250-" lines before the last "250 " line
    bool splitReplies = false;    // send each reply one byte at a time
    int rejectRcpt = -1;          // answer this rcpt (0-based) with 550
    bool closeAfterData = false;  // close instead of answering the message
};

struct SmtpTestResult {
    std::string received;               // every byte, in order
    std::vector<std::string> commands;  // command lines without CR LF (the message excluded)
    std::string message;  // the DATA text as sent, up to and without the final ".\r\n"
    bool gotPreamble = false;
    uint8_t preambleByte = 0;
    bool finished = false;  // the client said quit
};

class SmtpTestServer {
public:
    explicit SmtpTestServer(const SmtpTestOptions& options);
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    bool Ok() const { return m_listen != kNone; }
    uint16_t Port() const { return m_port; }
    // Waits (at most timeoutMs) for the session to end; then the result is stable.
    bool Wait(uint32_t timeoutMs);
    const SmtpTestResult& Result() const { return m_result; }

private:
    static constexpr intptr_t kNone = -1;
    void pRun();

    SmtpTestOptions m_options;
    intptr_t m_listen = kNone;
    uint16_t m_port = 0;
    SmtpTestResult m_result;
    struct IImpl;
    IImpl* m_impl;
};

// A plain loopback client connection for tests that drive the dialogue
// without the product's socket code. Receives wait at most 5 s.
intptr_t SmtpTestConnect(uint16_t port);
bool SmtpTestSend(intptr_t socket, const void* data, uint32_t size);
int32_t SmtpTestRecv(intptr_t socket, void* buffer, uint32_t size);
void SmtpTestClose(intptr_t socket);
