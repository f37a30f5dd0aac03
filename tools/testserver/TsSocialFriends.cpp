/*
 * Builds the friend-list reports and hangs them on a peer's friend-status hook, which sends the
 * friends first and then the ignored, in list order.
 */
#include "TsSocialFriends.h"

#include <utility>

namespace {

constexpr uint32_t kNameChars = 20;

}  // namespace

TsPack TsSocialFriendReport(uint32_t list, const TsSocialFriend& f) {
    TsPack m(list);
    // No request: id 0; the record's flag word is 0.
    m.Value(0).Value(f.mapId & 0xFFFF).Value(f.status).Value(0).Text(f.name, kNameChars);
    return m;
}

std::vector<TsSocialFriend> TsSocialFriends() {
    return {{u"Ada Stone", 1, 1}, {u"Bram Holt", 0, 0}};
}

std::vector<TsSocialFriend> TsSocialIgnored() { return {{u"Grumble Vex", 0, 0}}; }

// The lists move into the handler that the peer stores, so they outlast this call and serve every
// later status. Assigning the hook replaces an earlier handler.
void TsSocialFriendsServe(CTsAuthPeer* peer, std::vector<TsSocialFriend> friends,
                          std::vector<TsSocialFriend> ignored) {
    peer->onFriendStatus = [friends = std::move(friends), ignored = std::move(ignored)](
                               CTsAuthPeer& p, uint32_t status) {
        if (status == 0) return;
        for (const TsSocialFriend& f : friends) p.Send(TsSocialFriendReport(32, f));
        for (const TsSocialFriend& f : ignored) p.Send(TsSocialFriendReport(33, f));
    };
}
