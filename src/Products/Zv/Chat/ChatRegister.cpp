/*
 * Plugs this family's window procedures into the game view: one under the chat child id and three
 * under row ids, all in one call.
 */
#include "Products/Zv/Chat/ChatRegister.h"

#include <cstdint>

#include "Products/Zv/Chat/GmChatWindow.h"
#include "Products/Zv/Chat/GmFriendsList.h"
#include "Products/Zv/Chat/GmVote.h"
#include "Products/Zv/Gm/GmRows.h"
#include "Products/Zv/Gm/GmView.h"

void ChatRegisterRows() {
    GmViewSetChildProc(GM_CHILD_CHAT, GmChatProc);
    GmWindowSetProc(GM_ROW_FRIENDS, GmFriendsList);
    GmWindowSetProc(GM_ROW_ANNOUNCEMENT, GmAnnouncement);
    GmWindowSetProc(GM_ROW_VOTE, GmVote);
}
