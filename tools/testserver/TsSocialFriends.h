#pragma once
// The local world's friend service on the auth connection: when the client
// sets its own friend-list status (message 14, not 0), the auth server
// reports every record of the player's friends list (answer 32) and ignore
// list (answer 33) with its online state: {id 0, u16 map id, u8 status, u8
// flag, name} (docs/game-protocol.md, "The friends list"). Written from the
// protocol page, apart from the client.
//
//   CTsAuthPeer peer(...);
//   TsSocialFriendsServe(&peer);   // the local world's lists below

#include <cstdint>
#include <string>
#include <vector>

#include "TsAuthPeer.h"

struct TsSocialFriend {
    std::u16string name;
    uint32_t status;  // 0 offline, 1 online, 2 away, 3 busy
    uint32_t mapId;   // where an online friend is; 0 none
};

// One report: list 32 (friends) or 33 (ignored).
TsPack TsSocialFriendReport(uint32_t list, const TsSocialFriend& f);

// The local world's lists: the second player ("Ada Stone", online in the
// outpost, map 1) and "Bram Holt" (offline) are friends; "Grumble Vex"
// (offline) is ignored.
std::vector<TsSocialFriend> TsSocialFriends();
std::vector<TsSocialFriend> TsSocialIgnored();

// Answers each own status but 0 with the reports of both lists.
void TsSocialFriendsServe(CTsAuthPeer* peer,
                          std::vector<TsSocialFriend> friends = TsSocialFriends(),
                          std::vector<TsSocialFriend> ignored = TsSocialIgnored());
