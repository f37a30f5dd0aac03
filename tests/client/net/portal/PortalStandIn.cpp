// A stand-in for the portal login library: a DLL with the twelve entry
// points the client resolves. It records the calls and answers a login
// through the notification callback at once. Built without
// PortalCancelLogin when PORTAL_STANDIN_WITHOUT_CANCEL is defined.

#include <cstdint>
#include <cstring>

#include "PortalStandInState.h"

#define PORTAL_EXPORT extern "C" __declspec(dllexport)

namespace {

using NotifyProc = void (*)(uint32_t code, const void* data);

PortalStandInRecord g_own;
PortalStandInRecord* g_rec = &g_own;
NotifyProc g_notify = nullptr;
uint8_t g_userId[16] = {0x55, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0x66};

void Note(const char* name) {
    const size_t used = strlen(g_rec->calls);
    const size_t n = strlen(name);
    if (used + n + 2 > sizeof(g_rec->calls)) return;
    memcpy(g_rec->calls + used, name, n);
    g_rec->calls[used + n] = ';';
    g_rec->calls[used + n + 1] = 0;
}

void CopyText(char16_t* to, const char16_t* from, size_t chars) {
    size_t i = 0;
    for (; from && i + 1 < chars && from[i]; ++i) to[i] = from[i];
    to[i] = 0;
}

}  // namespace

// Moves the recording into the caller's record, keeping what came so far.
PORTAL_EXPORT void PortalStandInUse(PortalStandInRecord* record) {
    if (!record) return;
    *record = *g_rec;
    g_rec = record;
}

PORTAL_EXPORT uint32_t PortalInitialize() {
    Note("PortalInitialize");
    return 1;
}

PORTAL_EXPORT uint32_t PortalInitializeWithParams(uint32_t a, uint32_t b, const void* server,
                                                  const PortalStandInBlock* block) {
    Note("PortalInitializeWithParams");
    g_rec->initArgs[0] = a;
    g_rec->initArgs[1] = b;
    if (server) memcpy(g_rec->server, server, sizeof(g_rec->server));
    if (block) {
        memcpy(g_rec->blockGame, block->game, sizeof(g_rec->blockGame));
        g_rec->blockNumbers[0] = block->number768;
        g_rec->blockNumbers[1] = block->number36;
        g_rec->blockNumbers[2] = block->zero;
        CopyText(g_rec->blockServer, block->server, 16);
    }
    return 1;
}

PORTAL_EXPORT void PortalStartCleanup() { Note("PortalStartCleanup"); }

PORTAL_EXPORT void PortalDestroy() { Note("PortalDestroy"); }

PORTAL_EXPORT void PortalRegisterNotify(NotifyProc proc, uint32_t) {
    Note("PortalRegisterNotify");
    g_notify = proc;
}

PORTAL_EXPORT uint32_t PortalLogin(const char16_t*, const char16_t*, const char16_t* language) {
    Note("PortalLogin");
    CopyText(g_rec->language, language, 8);
    const uint32_t result = g_rec->loginResult;
    if (g_notify) g_notify(0, &result);
    return 1;
}

PORTAL_EXPORT uint32_t PortalLoginSecondaryAuth() {
    Note("PortalLoginSecondaryAuth");
    return 0;
}

PORTAL_EXPORT const uint8_t* PortalGetUserId() {
    Note("PortalGetUserId");
    return g_userId;
}

PORTAL_EXPORT uint32_t PortalListGameAccounts(const char16_t*) {
    Note("PortalListGameAccounts");
    struct {
        uint32_t count;
        char16_t first[64];
    } list{g_rec->accountCount, u"Main"};
    if (g_notify) g_notify(4, &list);
    return 1;
}

PORTAL_EXPORT uint32_t PortalRequestGameToken(const char16_t* game, const char16_t* account) {
    Note("PortalRequestGameToken");
    CopyText(g_rec->tokenGame, game, 8);
    CopyText(g_rec->tokenAccount, account, 64);
    return 1;
}

#ifndef PORTAL_STANDIN_WITHOUT_CANCEL
PORTAL_EXPORT void PortalCancelLogin() { Note("PortalCancelLogin"); }
#endif

PORTAL_EXPORT void PortalGetGameAccountList(uintptr_t out[2]) {
    Note("PortalGetGameAccountList");
    out[0] = 0;
    out[1] = 0;
}
