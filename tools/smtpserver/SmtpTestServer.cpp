// The loopback SMTP test server (see SmtpTestServer.h).

#include "SmtpTestServer.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
using ISock = SOCKET;
static void pCloseSock(intptr_t s) { closesocket(static_cast<SOCKET>(s)); }
// SO_RCVTIMEO takes a DWORD of milliseconds on Windows but a timeval on the other platforms, so
// each branch needs its own version.
static void pSetTimeout(intptr_t s, uint32_t ms) {
    DWORD t = ms;
    setsockopt(static_cast<SOCKET>(s), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&t),
               sizeof t);
}
static void pStartup() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
}
static void pCleanup() { WSACleanup(); }
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
using ISock = int;
static void pCloseSock(intptr_t s) { close(static_cast<int>(s)); }
static void pSetTimeout(intptr_t s, uint32_t ms) {
    // The microsecond part has to stay below one million, hence the split: 5000 ms becomes {5, 0}
    // and 1500 ms becomes {1, 500000}.
    timeval t{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
    setsockopt(static_cast<int>(s), SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
}
static void pStartup() {}
static void pCleanup() {}
#endif

namespace {

constexpr uint32_t kTimeoutMs = 5000;
#if defined(MSG_NOSIGNAL)
constexpr int kSendFlags = MSG_NOSIGNAL;  // a closed peer is an error result, not a signal
#else
constexpr int kSendFlags = 0;
#endif

// Folds the failure values of both platforms into -1, so callers test for a negative value alone.
intptr_t pSocket() {
    auto s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
#if defined(_WIN32)
    return s == INVALID_SOCKET ? -1 : static_cast<intptr_t>(s);
#else
    return s < 0 ? -1 : s;
#endif
}

sockaddr_in pLoopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int32_t pRecv(intptr_t s, void* buffer, uint32_t size) {
    return static_cast<int32_t>(
        recv(static_cast<ISock>(s), static_cast<char*>(buffer), static_cast<int>(size), 0));
}

bool pSendAll(intptr_t s, const void* data, uint32_t size) {
    const char* p = static_cast<const char*>(data);
    while (size) {
        // send may accept only part of the data, so the loop moves on by what was taken until
        // nothing is left. A size of 0 sends nothing and counts as success.
        int n = send(static_cast<ISock>(s), p, static_cast<int>(size), kSendFlags);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<uint32_t>(n);
    }
    return true;
}

}  // namespace

// The lock guards done alone. The session thread fills m_result without it, so other threads may
// read the result only after Wait has returned true.
struct SmtpTestServer::IImpl {
    std::thread thread;
    std::mutex lock;
    std::condition_variable cv;
    bool done = false;
};

SmtpTestServer::SmtpTestServer(const SmtpTestOptions& options)
    : m_options(options), m_impl(new IImpl) {
    pStartup();
    intptr_t s = pSocket();
    if (s < 0) return;
    // Port 0 lets the system pick a free port, and getsockname below then writes the chosen one
    // back into a.
    sockaddr_in a = pLoopback(0);
    socklen_t len = sizeof a;
    if (bind(static_cast<ISock>(s), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(static_cast<ISock>(s), 1) != 0 ||
        getsockname(static_cast<ISock>(s), reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        pCloseSock(s);
        return;
    }
    // The thread reads m_listen, so it starts last. The socket is already listening by then, and a
    // client may connect as soon as the constructor returns. On failure m_listen keeps kNone and
    // no thread exists.
    m_listen = s;
    m_port = ntohs(a.sin_port);
    m_impl->thread = std::thread([this] { pRun(); });
}

SmtpTestServer::~SmtpTestServer() {
    // The thread uses both the listening socket and m_impl, so it is joined before either goes
    // away. With no client this can block for the whole accept wait.
    if (m_impl->thread.joinable()) m_impl->thread.join();
    if (m_listen != kNone) pCloseSock(m_listen);
    delete m_impl;
    pCleanup();
}

bool SmtpTestServer::Wait(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> guard(m_impl->lock);
    // The predicate covers a session that ended before this call as well as spurious wakeups.
    return m_impl->cv.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                               [this] { return m_impl->done; });
}

void SmtpTestServer::pRun() {
    // Accept one client, at most 10 s.
    fd_set set;
    FD_ZERO(&set);
    FD_SET(static_cast<ISock>(m_listen), &set);
    timeval t{10, 0};
    intptr_t c = -1;
    // select wants the highest descriptor plus one. On a timeout it returns 0, c stays -1 and the
    // session ends with an empty result.
    if (select(static_cast<int>(m_listen + 1), &set, nullptr, nullptr, &t) == 1) {
        auto accepted = accept(static_cast<ISock>(m_listen), nullptr, nullptr);
#if defined(_WIN32)
        if (accepted != INVALID_SOCKET) c = static_cast<intptr_t>(accepted);
#else
        if (accepted >= 0) c = accepted;
#endif
    }
    if (c >= 0) {
        pSetTimeout(c, kTimeoutMs);
        auto reply = [&](const char* text) {
            uint32_t n = static_cast<uint32_t>(strlen(text));
            if (!m_options.splitReplies) return pSendAll(c, text, n);
            for (uint32_t i = 0; i < n; ++i) {
                if (!pSendAll(c, text + i, 1)) return false;
            }
            return true;
        };
        // pending holds bytes that have arrived but are not consumed yet, while m_result.received
        // keeps the full stream.
        std::string pending;
        char buf[4096];
        auto readMore = [&]() {
            int32_t n = pRecv(c, buf, sizeof buf);
            // A closed connection (0) and a timeout or error (negative) end the session alike.
            if (n <= 0) return false;
            m_result.received.append(buf, static_cast<size_t>(n));
            pending.append(buf, static_cast<size_t>(n));
            return true;
        };
        auto nextLine = [&](std::string& line) {
            for (;;) {
                // Searching all of pending finds a line end split over two reads, such as "quit\r"
                // followed by "\n". Bytes behind the line stay for the next call.
                size_t e = pending.find("\r\n");
                if (e != std::string::npos) {
                    line = pending.substr(0, e);
                    pending.erase(0, e + 2);
                    return true;
                }
                if (!readMore()) return false;
            }
        };
        bool ok = true;
        if (m_options.preamble) {
            while (pending.empty() && (ok = readMore())) {
            }
            if (ok) {
                m_result.gotPreamble = true;
                m_result.preambleByte = static_cast<uint8_t>(pending[0]);
                // One byte is dropped, so a command that arrived in the same read still reaches
                // nextLine.
                pending.erase(0, 1);
            }
        }
        if (ok) ok = reply("220 loopback ready\r\n");
        int rcpt = 0;
        std::string line;
        while (ok && nextLine(line)) {
            m_result.commands.push_back(line);
            // The comparison is case-sensitive: "helo x" matches, while "HELO x" is answered with
            // 500. substr shortens itself on lines under four characters.
            std::string verb = line.substr(0, 4);
            if (verb == "helo") {
                ok = m_options.multiLineHelo
                         ? reply("250-loopback hello\r\n250-SIZE 1000000\r\n250 HELP\r\n")
                         : reply("250 loopback hello\r\n");
            } else if (verb == "mail") {
                ok = reply("250 sender ok\r\n");
            } else if (verb == "rcpt") {
                // The count starts at 0: with rejectRcpt 1 the first recipient gets 250 and the
                // second 550. The default -1 matches none.
                if (rcpt++ == m_options.rejectRcpt) {
                    reply("550 no such user\r\n");
                    break;  // and hang up, so the client's wait ends at once
                }
                ok = reply("250 recipient ok\r\n");
            } else if (verb == "data") {
                ok = reply("354 end with <CRLF>.<CRLF>\r\n");
                if (!ok) break;
                // The message runs to a line holding only ".".
                for (;;) {
                    size_t e = pending.find("\r\n.\r\n");
                    if (e != std::string::npos) {
                        // For "Hi\r\n.\r\n" e is 2: the message keeps four bytes, "Hi\r\n", and
                        // all seven are erased from pending.
                        m_result.message = pending.substr(0, e + 2);
                        pending.erase(0, e + 5);
                        break;
                    }
                    if (!(ok = readMore())) break;
                }
                if (!ok || m_options.closeAfterData) break;
                ok = reply("250 queued\r\n");
            } else if (verb == "quit") {
                m_result.finished = true;
                reply("221 bye\r\n");
                break;
            } else {
                ok = reply("500 unknown\r\n");
            }
        }
        pCloseSock(c);
    }
    // This runs without a client too, so Wait need not use up its timeout. Setting done under the
    // lock publishes the finished m_result.
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->done = true;
    m_impl->cv.notify_all();
}

intptr_t SmtpTestConnect(uint16_t port) {
    pStartup();
    intptr_t s = pSocket();
    if (s < 0) return -1;
    sockaddr_in a = pLoopback(port);
    if (connect(static_cast<ISock>(s), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        pCloseSock(s);
        return -1;
    }
    pSetTimeout(s, kTimeoutMs);
    return s;
}

bool SmtpTestSend(intptr_t socket, const void* data, uint32_t size) {
    return pSendAll(socket, data, size);
}

int32_t SmtpTestRecv(intptr_t socket, void* buffer, uint32_t size) {
    return pRecv(socket, buffer, size);
}

// On Windows each successful SmtpTestConnect holds one WSAStartup count, which is given back here,
// so close every connection exactly once.
void SmtpTestClose(intptr_t socket) {
    pCloseSock(socket);
    pCleanup();
}
