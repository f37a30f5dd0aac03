#pragma once
// The Windows Game Explorer (Vista and later): registering the installed
// game with it, and the parental-controls check. The build's Windows headers
// do not declare its interface, so it is declared here from its public
// documentation: the class GameExplorer and its interface IGameExplorer.

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <cstdint>

#include "platform/InAction.h"

// IGameExplorer's install scopes.
enum : int {
    IN_GAME_SCOPE_NOT_INSTALLED = 1,
    IN_GAME_SCOPE_CURRENT_USER = 2,
    IN_GAME_SCOPE_ALL_USERS = 3,
};

// IGameExplorer, methods in their documented order after IUnknown's.
struct IGameExplorerX : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE AddGame(BSTR binaryPath, BSTR installDirectory, int scope,
                                              GUID* instanceId) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveGame(GUID instanceId) = 0;
    virtual HRESULT STDMETHODCALLTYPE UpdateGame(GUID instanceId) = 0;
    virtual HRESULT STDMETHODCALLTYPE VerifyAccess(BSTR binaryPath, BOOL* hasAccess) = 0;
};

// CLSID_GameExplorer {9A5EA990-3034-4D6F-9128-01F3C61022BC} and
// IID_IGameExplorer {E7B2FB72-D728-49B3-A5F2-18EBF5F1349E}.
extern const GUID kClsidGameExplorer;
extern const GUID kIidGameExplorer;

// Registers the game's executable with the Game Explorer under the install
// identity: for all users with IN_ACTION_MACHINE, else for the current user.
// A failure logs "AddGame failed with 0x%08x". Undo removes the registration.
class CInGameExplorerAction : public CInAction {
public:
    CInGameExplorerAction(uint32_t flags, const uint8_t identity[16], const char16_t* exe);
    bool Do() override;
    void Undo() override;

private:
    GUID m_identity;
    char16_t m_exe[MAX_PATH];
};

// The Game Explorer's parental-controls answer for an executable: the call's
// result and *granted; *created false when the Game Explorer could not be
// created at all.
HRESULT InGameExplorerVerify(const char16_t* exe, BOOL* granted, bool* created);
