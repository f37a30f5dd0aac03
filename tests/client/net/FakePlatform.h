/*
 * Routes platform calls to replaceable fakes. A call goes through the installed ExeApi to a
 * forwarder in fakeplatform, which looks up its slot at that moment and passes the arguments and
 * the result through unchanged. A test therefore calls FakePlatform() before the code under test
 * uses the platform, and may change a slot at any later time. Empty startThreads and sleep slots
 * have a fallback; every other slot must be filled before its function is called. The slots are
 * shared by the whole program and have no lock, so a fake stays in place until something
 * overwrites it.
 */
#pragma once
// One hand-driven platform table for the host tests of this folder. The
// table can be installed only once per process, so the installed slots
// forward to a table that each test file fills with the fakes it needs.

#include <thread>

#include "platform/ExeApi.h"

// An inline function's static is one object across all source files that include this header. It
// starts with all slots empty, which the checks in StartThreads and Sleep rely on.
inline ExeApi& FakePlatformSlots() {
    static ExeApi s_slots{};
    return s_slots;
}

namespace fakeplatform {

inline void StartThreads() {
    // With an empty slot no thread starts, so a test can drive the work by hand.
    if (FakePlatformSlots().startThreads) FakePlatformSlots().startThreads();
}
inline void Sleep(uint32_t ms) {
    // The fallback ignores ms and gives up the time slice, so a polling loop in the tested code
    // goes on without a real delay.
    if (FakePlatformSlots().sleep)
        FakePlatformSlots().sleep(ms);
    else
        std::this_thread::yield();
}
inline ExeIoFile* FileOpen(const char16_t* path, ExeFileProc proc, uint32_t* status, uint32_t flags,
                           uintptr_t userData, uint64_t* size, uint64_t* lastWrite) {
    return FakePlatformSlots().fileOpen(path, proc, status, flags, userData, size, lastWrite);
}
inline void FileClose(ExeIoFile* file, uint32_t truncLow, uint32_t truncHigh) {
    FakePlatformSlots().fileClose(file, truncLow, truncHigh);
}
inline uint32_t FileRead(ExeIoFile* file, void* buffer, uint32_t offsetLow, uint32_t offsetHigh,
                         uint32_t size, uint32_t flags, uint32_t user) {
    return FakePlatformSlots().fileRead(file, buffer, offsetLow, offsetHigh, size, flags, user);
}
inline uint32_t FileWrite(ExeIoFile* file, const void* buffer, uint32_t offsetLow,
                          uint32_t offsetHigh, uint32_t size, uint32_t flags, uint32_t user) {
    return FakePlatformSlots().fileWrite(file, buffer, offsetLow, offsetHigh, size, flags, user);
}
inline uint32_t FileFlush(ExeIoFile* file, uint32_t notify, uint32_t truncLow, uint32_t truncHigh,
                          uint32_t user) {
    return FakePlatformSlots().fileFlush(file, notify, truncLow, truncHigh, user);
}
inline uint32_t FileWait(ExeIoFile* file, uint32_t id, uint32_t timeoutMs) {
    return FakePlatformSlots().fileWait(file, id, timeoutMs);
}
inline uint32_t FilePostMarker(ExeIoFile* file, uint32_t notify, uint32_t user) {
    return FakePlatformSlots().filePostMarker(file, notify, user);
}
inline uint32_t SocketConnect(uint32_t* socketId, const ExeAddr* address, ExeSocketProc proc,
                              uint32_t connectValue, const void* initial, uint32_t initialSize,
                              uint32_t sendBuffer, uint32_t recvBuffer) {
    return FakePlatformSlots().socketConnect(socketId, address, proc, connectValue, initial,
                                             initialSize, sendBuffer, recvBuffer);
}
inline void SocketClose(ExeSocketProc proc, ExeSocket* socket) {
    FakePlatformSlots().socketClose(proc, socket);
}
inline uint32_t SocketSend(ExeSocket* socket, const void* data, uint32_t size) {
    return FakePlatformSlots().socketSend(socket, data, size);
}
inline uint32_t SocketSendNotify(ExeSocket* socket, const void* data, uint32_t size) {
    return FakePlatformSlots().socketSendNotify(socket, data, size);
}
inline void SocketShutdown(ExeSocket* socket, uint32_t post) {
    FakePlatformSlots().socketShutdown(socket, post);
}
inline void SocketDestroy(ExeSocket* socket) { FakePlatformSlots().socketDestroy(socket); }
inline void SocketSetNagle(ExeSocket* socket, uint32_t on) {
    FakePlatformSlots().socketSetNagle(socket, on);
}

}  // namespace fakeplatform

// Installs the forwarding table on first use; returns the slots to fill.
inline ExeApi& FakePlatform() {
    // The static's initializer runs once, even with several threads calling, so a second call
    // skips the install.
    static const bool s_installed = [] {
        namespace fp = fakeplatform;
        ExeApi api{};
        api.startThreads = fp::StartThreads;
        api.sleep = fp::Sleep;
        api.fileOpen = fp::FileOpen;
        api.fileClose = fp::FileClose;
        api.fileRead = fp::FileRead;
        api.fileWrite = fp::FileWrite;
        api.fileFlush = fp::FileFlush;
        api.fileWait = fp::FileWait;
        api.filePostMarker = fp::FilePostMarker;
        api.socketConnect = fp::SocketConnect;
        api.socketClose = fp::SocketClose;
        api.socketSend = fp::SocketSend;
        api.socketSendNotify = fp::SocketSendNotify;
        api.socketShutdown = fp::SocketShutdown;
        api.socketDestroy = fp::SocketDestroy;
        api.socketSetNagle = fp::SocketSetNagle;
        ExeApiInstall(api);
        return true;
    }();
    (void)s_installed;
    // The same object the forwarders read, so assigning a field takes effect at the next call
    // without another install.
    return FakePlatformSlots();
}
