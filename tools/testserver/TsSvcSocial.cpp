/*
 * Extends a copy of the base game protocol with the chat, cinematic and guild requests; the
 * messages to the client stay as TsGameProtocol gives them. TsSvcWorldProtocol starts its merge
 * from this table.
 */
#include "TsSvcSocial.h"

#include "TsAuthPeer.h"

namespace {

TsFieldDef V() { return {TsField::Value}; }
TsFieldDef X(uint32_t bytes) { return {TsField::Fixed, bytes}; }

}  // namespace

const TsProtocol& TsSvcSocialProtocol() {
    static const TsProtocol s = [] {
        TsProtocol p = TsGameProtocol();
        const std::vector<TsMessageDef> requests = {
            {0x6A, {X(276), V()}},  // chat text: 138 UTF-16 units, target agent
            {105, {}},              // skip the cinematic
            {186, {V(), X(40)}},    // guild requests: transaction id first
            {187, {V(), X(40)}},
            {188, {V(), X(64), V()}},
            {189, {V(), X(16), V()}},
            {191, {V(), X(16), V()}},
            {192, {V(), X(40)}},
            {193, {V(), V()}},
            {194, {V(), X(40)}},
            {195, {V()}},
            {196, {V()}},
            {197, {V(), X(40)}},
            {198, {V(), X(512)}},
            {199, {V(), X(64), V()}},
        };
        // Added at the end without a duplicate check, so a new row needs a code the base requests
        // do not use.
        p.toServer.insert(p.toServer.end(), requests.begin(), requests.end());
        return p;
    }();
    return s;
}
