// The timed person list: friend and guild reports about one person gathered
// for two seconds, then one notice on the local chat channel.
#include "Products/Zv/Gm/GmPerson.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Str.h"
#include "Engine/frame/TextApi.h"
#include "client/game/CommCli.h"
#include "client/game/Friend.h"
#include "client/game/GuCli.h"

namespace {

// The countdown an entry starts with; FindOrAdd leaves it alone on later reports, so the two
// seconds run from the first one.
constexpr float kLifetime = 2.0f;
constexpr uint32_t kChannelLocal = 10;
constexpr uint32_t kTextNameOnly = 70167, kTextFriendAlias = 70168, kTextBothAliases = 70169,
                   kTextGuildAlias = 70170, kLineOffline = 70171, kLineOnline = 70172;

// Owns its entries, kept in the order they were made. It has no destructor that frees them, so
// they must be removed before the list goes.
struct PersonList {
    GmPersonEntry* first = nullptr;
    GmPersonEntry* last = nullptr;
    uint32_t count = 0;
};

// Returns a reference so that create and destroy can set the pointer. It is null outside their
// span, which is what GmPersonExists tests.
PersonList*& pList() {
    static PersonList* list = nullptr;
    return list;
}

// Detaches the entry without freeing it; the caller deletes it afterwards. A missing neighbour
// means the entry was an end of the list, so first or last moves instead.
void pUnlink(PersonList* l, GmPersonEntry* e) {
    if (e->prev)
        e->prev->next = e->next;
    else
        l->first = e->next;
    if (e->next)
        e->next->prev = e->prev;
    else
        l->last = e->prev;
    --l->count;
}

// Stores the terminator as well, so "Ann" gives a count of 4 and an empty text a count of 1.
// Emptiness must therefore be judged by pGiven, not by the count alone.
void pCopy(Array<char16_t>* to, const char16_t* text) {
    to->SetCount(0);
    to->Append(text, StrLenW(text) + 1);
}

// A non-empty text, else null.
const char16_t* pGiven(const char16_t* s) { return s && s[0] ? s : nullptr; }
const char16_t* pGiven(const Array<char16_t>& a) { return a.Count() ? pGiven(a.Data()) : nullptr; }

// Ignores case. Two nulls count as equal, while a null and a text differ.
bool pDiffer(const char16_t* a, const char16_t* b) {
    if (!a || !b) return a != b;
    return StrCmpIW(a, b) != 0;
}

// A repeated report for the same kind and name overwrites the alias from that source and leaves
// the other source's alias in place.
void pSetAlias(uint32_t kind, bool guild, const char16_t* alias, const char16_t* name) {
    ASSERTMSG(alias && name, "GmPerson: an alias without its texts");
    GmPersonEntry* e = GmPersonFindOrAdd(kind, name);
    pCopy(guild ? &e->aliasB : &e->aliasA, alias);
}

// Runs after the entry is unlinked and before it is deleted. Empty aliases become null first, so
// the text id and the parameters are chosen from the same values.
void pExpire(GmPersonEntry* e) {
    ASSERTMSG(e->kind < 2 && e->timeLeft <= 0 && pGiven(e->name), "GmPerson: a bad entry expires");
    const char16_t* n = pGiven(e->name);
    const char16_t* a = pGiven(e->aliasA);
    const char16_t* b = pGiven(e->aliasB);
    const uint32_t id = GmPersonNoticeText(n, a, b);
    EncodedText notice = nullptr;
    // The parameters must match the chosen text: the second string is the friend alias in two of
    // the forms but the guild alias in the third.
    if (id == kTextBothAliases)
        notice = TextEncodeFmt(id, TEXT_PARAM_STR1, n, TEXT_PARAM_STR2, a, TEXT_PARAM_STR3, b,
                               TEXT_PARAM_END);
    else if (id == kTextFriendAlias)
        notice = TextEncodeFmt(id, TEXT_PARAM_STR1, n, TEXT_PARAM_STR2, a, TEXT_PARAM_END);
    else if (id == kTextGuildAlias)
        notice = TextEncodeFmt(id, TEXT_PARAM_STR1, n, TEXT_PARAM_STR2, b, TEXT_PARAM_END);
    else
        notice = TextEncodeFmt(id, TEXT_PARAM_STR1, n, TEXT_PARAM_END);
    ASSERTMSG(notice != nullptr, "GmPerson: the notice could not be encoded");
    // The finished notice is nested as a text parameter in the line for the entry's kind.
    const EncodedText line = TextEncodeFmt(e->kind == 0 ? kLineOffline : kLineOnline,
                                           TEXT_PARAM_TEXT1, notice, TEXT_PARAM_END);
    ASSERTMSG(line != nullptr, "GmPerson: the notice line could not be encoded");
    CommCliPostMessage(kChannelLocal, line);
}

}  // namespace

void GmPersonCreate() {
    ASSERTMSG(pList() == nullptr, "GmPerson: a second list");
    pList() = new PersonList();
}

void GmPersonDestroy() {
    ASSERTMSG(pList() != nullptr, "GmPerson: no list to destroy");
    GmPersonClear();
    delete pList();
    pList() = nullptr;
}

bool GmPersonExists() { return pList() != nullptr; }

void GmPersonClear() {
    PersonList* l = pList();
    if (!l) return;
    while (GmPersonEntry* e = l->first) {
        pUnlink(l, e);
        delete e;
    }
}

uint32_t GmPersonCount() { return pList() ? pList()->count : 0; }

// Searches linearly and appends at the tail when nothing matches. "ann" finds an existing "Ann" of
// the same kind, but the other kind gets its own entry.
GmPersonEntry* GmPersonFindOrAdd(uint32_t kind, const char16_t* name) {
    PersonList* l = pList();
    ASSERTMSG(l != nullptr, "GmPerson: no list");
    ASSERTMSG(kind < 2, "GmPerson: a kind out of range");
    ASSERTMSG(name != nullptr, "GmPerson: an entry without a name");
    for (GmPersonEntry* e = l->first; e; e = e->next)
        if (e->kind == kind && StrCmpIW(e->name.Data(), name) == 0) return e;
    auto* e = new GmPersonEntry();
    e->kind = kind;
    e->timeLeft = kLifetime;
    pCopy(&e->name, name);
    e->prev = l->last;
    if (l->last)
        l->last->next = e;
    else
        l->first = e;
    l->last = e;
    ++l->count;
    return e;
}

void GmPersonSetFriendAlias0(const char16_t* alias, const char16_t* name) {
    pSetAlias(0, false, alias, name);
}
void GmPersonSetFriendAlias1(const char16_t* alias, const char16_t* name) {
    pSetAlias(1, false, alias, name);
}
void GmPersonSetGuildAlias0(const char16_t* alias, const char16_t* name) {
    pSetAlias(0, true, alias, name);
}
void GmPersonSetGuildAlias1(const char16_t* alias, const char16_t* name) {
    pSetAlias(1, true, alias, name);
}

void GmPersonUpdate(float elapsed) {
    PersonList* l = pList();
    ASSERTMSG(l != nullptr, "GmPerson: no list to update");
    for (GmPersonEntry* e = l->first; e;) {
        // Taken before the entry can be deleted below.
        GmPersonEntry* next = e->next;
        e->timeLeft -= elapsed;
        // With steps of 0.5 an entry goes 1.5, 1.0, 0.5, 0 and expires on the fourth update.
        if (e->timeLeft <= 0) {
            pUnlink(l, e);
            // An entry whose name went empty has nothing to say.
            if (pGiven(e->name)) pExpire(e);
            delete e;
        }
        e = next;
    }
}

// Leaves out aliases that add nothing. For "Ann", aliases "Bo" and "Cy" give 70169, "Bo" and "bo"
// give 70168, "ANN" and "Cy" give 70170.
uint32_t GmPersonNoticeText(const char16_t* name, const char16_t* a, const char16_t* b) {
    a = pGiven(a);
    b = pGiven(b);
    if (a && pDiffer(a, name)) return b && pDiffer(b, a) ? kTextBothAliases : kTextFriendAlias;
    if (b && pDiffer(b, name)) return kTextGuildAlias;
    return kTextNameOnly;
}

// Files kind 1 for status 0 with the record's flag set, and kind 0 for a status other than 0 and 4
// with the flag clear. Other combinations are dropped.
void GmPersonFriendChanged(const FriendChange* c) {
    if (!c || !c->record || c->record->type != 1 || !GmPersonExists()) return;
    const FriendRecord& r = *c->record;
    if (!r.characterName[0]) return;
    if (c->status == 0 && r.flag)
        GmPersonSetFriendAlias1(r.name, r.characterName);
    else if (c->status != 0 && c->status != 4 && !r.flag)
        GmPersonSetFriendAlias0(r.name, r.characterName);
}

// Uses the character name as key, as the friend path does, so both reports about one person meet
// in one entry. A status going from 0 to 1 files kind 1, from 1 to 0 kind 0, and from 1 to 2
// nothing.
void GmPersonGuildMemberChanged(const GuCliMemberChange* c) {
    if (!c || !c->member || !GmPersonExists()) return;
    const GuCliMember& m = *c->member;
    if (!m.characterName[0]) return;
    const char16_t* own = GuCliGetOwnMemberName();
    // The player's own character is not announced.
    if (own && StrCmpIW(own, m.characterName) == 0) return;
    if (c->previousStatus == 0 && m.status)
        GmPersonSetGuildAlias1(m.name, m.characterName);
    else if (c->previousStatus != 0 && !m.status)
        GmPersonSetGuildAlias0(m.name, m.characterName);
}
