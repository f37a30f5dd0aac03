#pragma once
// What the pregame screens reach outside themselves, in one table: the login
// and account screens' calls (the server client's, the program's logout and
// network diagnostic), the game root's store screen, the account samples'
// skill descriptions, and the character creation's server and game-state
// calls. Each part's header says what a null member does. Callers that fill
// only their parts read the table, change them and set it:
//
//   PregameHooks p = PregameGetHooks();
//   p.game.storeProc = CStoreRoot;
//   PregameSetHooks(&p);

#include "Products/Zv/Pregame/UiAccount.h"
#include "Products/Zv/Pregame/UiCreate.h"
#include "Products/Zv/Pregame/UiCreateContext.h"
#include "Products/Zv/Pregame/UiGame.h"
#include "Products/Zv/Pregame/UiLogin.h"
#include "Products/Zv/Pregame/UiSkillOffer.h"

struct PregameHooks {
    ActLoginHooks login;
    ActAccountHooks account;
    UiGameHooks game;
    ActSkillOfferHooks skillOffer;
    CharCreateAuthCalls createAuth;
    CrContextServices createContext;
};

void PregameSetHooks(const PregameHooks* hooks);  // null empties every part
const PregameHooks& PregameGetHooks();
