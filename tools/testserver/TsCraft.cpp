/*
 * Handles the crafting side of a player's session: buying crafted pieces, trading goods to a
 * collector, salvaging items, applying upgrades and dyeing. Free functions build the client
 * messages, the formula table and the starting goods, and the CTsCraft methods act on requests
 * that OnRequest picks by code. Items and gold live in m_items and are changed mainly through it,
 * while m_rows ties item ids to formulas and m_upgraded keeps copies of items from before an
 * upgrade. Salvage and upgrade take several requests, so m_kit, m_target, m_upgradeTarget,
 * m_component and m_stepped carry the state from one to the next. A refused request is checked
 * before items or gold change.
 */
#include "TsCraft.h"

#include <algorithm>
#include <cstdio>

namespace {

using F = TsField;
TsFieldDef CrV() { return {F::Value}; }

// Values of TsItemsItem::type that this code tells apart. The type check matters beside the model:
// the upgrade and the iron ingots below share model kCrModel + 9 and differ by type.
constexpr uint32_t kCrTypeUpgrade = 8, kCrTypeDye = 10, kCrTypeMaterial = 11, kCrTypeKit = 29;
constexpr uint32_t kCrStackable = 0x80000, kCrUseAtOnce = 0x1000000, kCrUndyeable = 0x200;
// A crafting material's stack: counted by quantity.
constexpr uint32_t kCrMaterialFlags = kCrStackable;
// Limits on one request: 250 units of a stackable offer or 10 separate pieces per craft, 16 stacks
// handed over and 4 dyes. The 250 also caps a material stack that GiveMaterial tops up.
constexpr uint32_t kCrCapStack = 250, kCrCapPiece = 10, kCrStacksMax = 16, kCrDyesMax = 4;
constexpr uint32_t kCrModel = 0x3480;  // the content set's item models (tools/mdlbuild)

// Eight hex digits, the prefix and the terminator take 11 characters, so any 32-bit code fits the
// buffer.
std::string pCrHex(uint32_t code) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "0x%x", code);
    return buf;
}

// For log lines: each UTF-16 unit of 128 or above becomes one '?', so a surrogate pair gives two.
std::string pCrAscii(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out.push_back(c < 128 ? char(c) : '?');
    return out;
}

// Returns a pointer to the first matching value so that callers can change it in place, or null if
// the item has no such modifier.
int32_t* pCrModifier(TsItemsItem& item, uint32_t id) {
    for (TsItemsModifier& m : item.modifiers)
        if (m.id == id) return &m.value;
    return nullptr;
}

// A modifier added onto an item: damage adds its low and high halves, any
// other value adds, a new one is appended.
void pCrAddModifier(TsItemsItem& item, const TsItemsModifier& add) {
    int32_t* v = pCrModifier(item, add.id);
    if (!v) {
        item.modifiers.push_back(add);
        return;
    }
    // Damage packs two 16-bit numbers in one word, so each half is summed apart. Adding 2 | 2 <<
    // 16 to a word of 6 low and 28 high gives 8 low and 30 high. Each sum has to stay below
    // 0x10000 to keep to its half.
    if (add.id == kTsCraftModDamage) {
        const uint32_t w = uint32_t(*v), a = uint32_t(add.value);
        *v = int32_t(((w & 0xFFFF) + (a & 0xFFFF)) | (((w >> 16) + (a >> 16)) << 16));
    } else {
        *v += add.value;
    }
}

// True for an item lying in one of bags 0 to 4. An equipSlot below 9 means the item is worn, which
// Salvage and Dye accept through a test of their own; kind 1 is shut out here and in Dye.
bool pCrCarried(const TsItemsItem& i) { return i.bag < 5 && i.equipSlot >= 9 && i.kind != 1; }

}  // namespace

// The field layouts of the five messages built below. Each builder has to append its fields in
// this order and number, so change a layout and its builder together.
std::vector<TsMessageDef> TsCraftToClient() {
    return {
        {0x2a0, {CrV(), CrV(), CrV()}},
        {0x2a1,
         {CrV(),
          CrV(),
          CrV(),
          CrV(),
          CrV(),
          {F::Count, kTsCraftListMax, 2},
          {F::Bytes},
          {F::Text, kTsCraftWordsChars}}},
        {0x2a2, {CrV(), CrV(), CrV(), CrV()}},
        {0x2a3, {CrV(), CrV()}},
        {0x2a4, {CrV()}},
    };
}

TsPack TsCraftItemMsg(uint32_t item, uint32_t formula, uint32_t units) {
    TsPack m(0x2a0);
    m.Value(item).Value(formula).Value(units);
    return m;
}

TsPack TsCraftListOpenMsg(uint32_t kind, uint32_t agent, uint32_t word, uint32_t open,
                          uint32_t wanted, const std::vector<uint32_t>& ids,
                          const std::u16string& words) {
    TsPack m(0x2a1);
    m.Value(kind).Value(agent).Value(word).Value(open).Value(wanted);
    // The count is ids.size() while the block has room for kTsCraftListMax ids, so callers pass no
    // more than that many.
    m.Value(uint32_t(ids.size()));
    // The block goes out at full size whatever the count, with unused entries zero. Each id is
    // written low byte first: 0x4c01 becomes 01 4c 00 00.
    std::vector<uint8_t> block(4 * kTsCraftListMax, 0);
    for (size_t k = 0; k < ids.size() && k < kTsCraftListMax; ++k)
        for (uint32_t b = 0; b < 4; ++b) block[4 * k + b] = uint8_t(ids[k] >> (8 * b));
    m.Fixed(block.data(), uint32_t(block.size()));
    m.Text(words, kTsCraftWordsChars);
    return m;
}

TsPack TsCraftSalvageOfferMsg(uint32_t item, uint32_t c1, uint32_t c2, uint32_t c3) {
    TsPack m(0x2a2);
    m.Value(item).Value(c1).Value(c2).Value(c3);
    return m;
}

TsPack TsCraftUpgradeStepMsg(uint32_t target, uint32_t component) {
    TsPack m(0x2a3);
    m.Value(target).Value(component);
    return m;
}

TsPack TsCraftUpgradeOpenMsg(uint32_t target) {
    TsPack m(0x2a4);
    m.Value(target);
    return m;
}

// One table serves both directions: Craft charges gold and materials per piece from it, and
// TsCraftSalvageYield works out what a piece gives back. Each entry is the formula's index, its
// gold, then pairs of material and amount per unit. The table is static, so pointers into it stay
// valid.
const std::vector<TsCraftFormula>& TsCraftFormulas() {
    // 1 the reinforced vest, 2 shields, 3 the leather pieces, 4 axes.
    static const std::vector<TsCraftFormula> f = {
        {1, 100, {{kTsCraftCloth, 4}, {kTsCraftIron, 2}}},
        {2, 50, {{kTsCraftWood, 10}}},
        {3, 20, {{kTsCraftCloth, 4}}},
        {4, 40, {{kTsCraftIron, 6}, {kTsCraftWood, 2}}},
    };
    return f;
}

const TsCraftFormula* TsCraftFindFormula(uint32_t index) {
    for (const TsCraftFormula& f : TsCraftFormulas())
        if (f.index == index) return &f;
    return nullptr;
}

// Gives back half of what the formula takes, rounded down after multiplying by the units, but at
// least 1 of each material. An axe of one unit (6 iron, 2 wood) yields 3 iron and 1 wood.
std::vector<std::pair<uint32_t, uint32_t>> TsCraftSalvageYield(const TsCraftFormula& f,
                                                               uint32_t units) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const auto& [material, perUnit] : f.materials)
        out.push_back({material, std::max<uint32_t>(1, perUnit * units / 2)});
    return out;
}

// Joins the colour digits of several dyes into one word of four-bit digits. Each word is read from
// its lowest digit up to its first zero digit, and each digit found is pushed in at the low end.
// Words 5 and 2 give 0x52; a single word 0x52 gives 0x25.
uint32_t TsCraftDyeMix(const std::vector<uint32_t>& dyeWords) {
    uint32_t mix = 0;
    for (uint32_t word : dyeWords)
        for (uint32_t n = 0; n < 8 && ((word >> (4 * n)) & 0xF); ++n)
            mix = (mix << 4) | ((word >> (4 * n)) & 0xF);
    // Keeps the four digits pushed last; with more than four, the earliest fall off the top.
    return mix & 0xFFFF;
}

// Builds the crafter's goods as templates: Craft copies an offer and gives the copy a new id. The
// agent has to be nonzero for OnRequest to open the pane, and answer is the dialog reply that
// opens it.
TsCraftCrafter TsCraftCrafterOffers(uint32_t agent, uint32_t answer) {
    auto offer = [](uint32_t id, uint32_t file, uint32_t type, uint32_t value, const char16_t* name,
                    std::vector<TsItemsModifier> mods) {
        TsItemsItem i;
        i.id = id;
        i.fileId = file;
        i.type = type;
        i.typeWord = type;
        i.value = value;
        i.name = name;
        i.modifiers = std::move(mods);
        i.modifiers.push_back({kTsCraftModValue, int32_t(value)});
        return i;
    };
    TsCraftCrafter c;
    c.agent = agent;
    c.answer = answer;
    c.offers = {offer(0x4c01, kCrModel + 2, 7, 40, u"Reinforced Vest", {{600, 20}}),
                offer(0x4c02, kCrModel + 8, 12, 25, u"Oak Shield", {{600, 10}})};
    // Rows of item, formula and units. Craft finds an offer's formula through m_rows and refuses
    // an offer without a row there.
    c.rows = {{0x4c01, 1, 1}, {0x4c02, 2, 1}};
    return c;
}

// Builds the trade: the wanted item doubles as the price, since Collect compares its type, fileId
// and quantity with what the player hands over. The rewards are templates that are copied on
// delivery.
TsCraftCollector TsCraftCollectorOffers(uint32_t agent, uint32_t answer) {
    auto item = [](uint32_t id, uint32_t file, uint32_t type, uint32_t value, uint32_t flags,
                   const char16_t* name) {
        TsItemsItem i;
        i.id = id;
        i.fileId = file;
        i.type = i.typeWord = type;
        i.value = value;
        i.flags = flags;
        i.name = name;
        i.modifiers = {{kTsCraftModValue, int32_t(value)}};
        return i;
    };
    TsCraftCollector c;
    c.agent = agent;
    c.answer = answer;
    // The model has to be the one GiveMaterial gives iron, or ingots won by salvage would not
    // count as the wanted ones.
    c.wanted = item(0x4c31, kCrModel + 9, kCrTypeMaterial, 2, kCrStackable, u"Iron Ingot");
    c.wanted.quantity = 10;
    c.rewards = {item(0x4c32, kCrModel + 10, 9, 5, kCrStackable, u"Healing Draught"),
                 item(0x4c33, kCrModel + 1, 12, 30, 0, u"Round Shield")};
    c.rewards[0].quantity = 5;
    c.rewards[0].modifiers.push_back({601, 50});
    c.rewards[1].modifiers.push_back({600, 8});
    c.words = std::u16string(u"\x108\x107") +
              u"Ten iron ingots for the forge, and you may choose your reward." + u"\x1";
    return c;
}

// Prepares a starting inventory: marks the materials already in it, adds five items for trying out
// salvage, upgrade and dye, and returns the rows of the pieces that can be salvaged. Call it once
// per inventory, as each call appends the items and rarities again.
std::vector<TsCraftRow> TsCraftStock(TsItemsInventory* inv) {
    for (TsItemsItem& i : inv->items) {
        if (i.type != kCrTypeMaterial) continue;
        i.flags |= kCrMaterialFlags;
        // The material is set by exact name. Craft and GiveMaterial match stacks by this field and
        // not by name, so an item with another name keeps the material it came with.
        if (i.name == u"Iron Ingot") i.material = kTsCraftIron;
        if (i.name == u"Wood Plank") i.material = kTsCraftWood;
        if (i.name == u"Bolt of Cloth") i.material = kTsCraftCloth;
    }
    auto item = [](uint32_t id, uint32_t file, uint32_t type, uint32_t value, uint32_t flags,
                   const char16_t* name, const char16_t* description, uint32_t slot,
                   std::vector<TsItemsModifier> mods) {
        TsItemsItem i;
        i.id = id;
        i.fileId = file;
        i.type = type;
        i.typeWord = type;
        i.value = value;
        i.flags = flags;
        i.name = name;
        i.description = description;
        i.modifiers = std::move(mods);
        // The five added items all go to bag 3, in slots 1 to 5, so those slots have to be empty
        // in the inventory passed in.
        i.bag = 3;
        i.slot = slot;
        return i;
    };
    TsItemsItem cloth = item(0x4c11, kCrModel + 12, kCrTypeMaterial, 3, kCrMaterialFlags,
                             u"Bolt of Cloth", u"Crafting material", 1, {{kTsCraftModValue, 3}});
    cloth.quantity = 6;
    cloth.material = kTsCraftCloth;
    // The kit's value word (606) is 2: a salvage kit; its quantity its uses.
    TsItemsItem kit = item(0x4c21, kCrModel + 13, kCrTypeKit, 2, kCrUseAtOnce, u"Salvage Kit",
                           u"Breaks an item down into materials", 2, {{kTsCraftModValue, 2}});
    kit.quantity = 5;
    // An upgrade for axes (603: type 2), applied as its first kind (flag 0x10000).
    TsItemsItem edge =
        item(0x4c22, kCrModel + 9, kCrTypeUpgrade, 10, kCrUseAtOnce | 0x10000, u"Sundering Edge",
             u"Apply to an axe", 3,
             {{kTsCraftModFits, 2}, {kTsCraftModDamage, 2 | 2 << 16}, {kTsCraftModValue, 10}});
    TsItemsItem red = item(0x4c23, kCrModel + 10, kCrTypeDye, 5, kCrUseAtOnce | kCrStackable,
                           u"Red Dye", u"", 4, {{kTsCraftModDye, 5}, {kTsCraftModValue, 5}});
    red.quantity = 2;
    TsItemsItem blue = item(0x4c24, kCrModel + 10, kCrTypeDye, 5, kCrUseAtOnce | kCrStackable,
                            u"Blue Dye", u"", 5, {{kTsCraftModDye, 2}, {kTsCraftModValue, 5}});
    for (TsItemsItem* i : {&cloth, &kit, &edge, &red, &blue}) inv->items.push_back(*i);
    // Rarities (modifier 607) the item client colours names by: the steel axe
    // uncommon, the tower shield rare.
    for (TsItemsItem& i : inv->items) {
        if (i.id == 0x4011) i.modifiers.push_back({kTsCraftModRarity, 2});
        if (i.id == 0x4012) i.modifiers.push_back({kTsCraftModRarity, 3});
    }
    // The pieces that salvage into materials (and the crafter's formulas).
    return {{0x4001, 4, 1}, {0x4011, 4, 1}, {0x4002, 2, 1}, {0x4012, 2, 1}, {0x4003, 3, 1},
            {0x4004, 3, 1}, {0x4005, 3, 1}, {0x4006, 3, 1}, {0x4007, 3, 1}};
}

// Gives the five armour pieces the models of a profession. The models lie in runs of five per
// profession, in the order of kPieces: profession 2 and item 0x4005 (k = 2) give
// kTsCraftArmourFirst + 12. A profession of 11 or more leaves the items as they are.
void TsCraftDress(TsItemsInventory* inv, uint32_t profession) {
    constexpr uint32_t kPieces[] = {0x4003, 0x4004, 0x4005, 0x4006, 0x4007};
    constexpr uint32_t kProfessions = 11;
    if (profession >= kProfessions) return;
    for (TsItemsItem& i : inv->items)
        for (uint32_t k = 0; k < 5; ++k)
            if (i.id == kPieces[k]) {
                i.fileId = kTsCraftArmourFirst + 5 * profession + k;
                i.flags |= kTsCraftComposite;
            }
}

// Null means the item has no formula: it cannot be salvaged for materials, nor crafted if it is an
// offer.
const TsCraftRow* CTsCraft::RowOf(uint32_t item) const {
    for (const TsCraftRow& r : m_rows)
        if (r.item == item) return &r;
    return nullptr;
}

// Overwrites an existing row in place, so an item set through here has one row at most.
void CTsCraft::SetRow(uint32_t item, uint32_t formula, uint32_t units) {
    for (TsCraftRow& r : m_rows)
        if (r.item == item) {
            r = {item, formula, units};
            return;
        }
    m_rows.push_back({item, formula, units});
}

// Sends the rows of items the inventory holds. Rows of the crafter's offers are passed over here,
// as the offers are no inventory items; OpenCrafter sends them after their records.
void CTsCraft::OnEnter(CTsWorld& world) {
    for (const TsCraftRow& r : m_rows)
        if (m_items->Item(r.item))
            world.Send(TsCraftItemMsg(r.item, r.formula, r.units),
                       pCrHex(0x2a0) + " item " + std::to_string(r.item) + " row " +
                           std::to_string(r.formula));
}

// A record replaces what the client knew, its row too: the row follows it.
void CTsCraft::SendRecord(CTsWorld& world, const TsItemsItem& item, const std::string& why) {
    world.Send(TsItemsRecordMsg(item),
               pCrHex(0x283) + " item " + std::to_string(item.id) + " " + why);
    if (const TsCraftRow* r = RowOf(item.id))
        world.Send(TsCraftItemMsg(r->item, r->formula, r->units),
                   pCrHex(0x2a0) + " item " + std::to_string(r->item) + " row " +
                       std::to_string(r->formula));
}

// The records and rows go first and the list last, because the list names the offers by id alone
// and the client has to know those ids by then. Craft refuses until m_open is set here.
void CTsCraft::OpenCrafter(CTsWorld& world) {
    std::vector<uint32_t> ids;
    for (const TsItemsItem& o : crafter.offers) {
        world.Send(TsItemsRecordMsg(o), pCrHex(0x283) + " offer " + std::to_string(o.id) + " (" +
                                            pCrAscii(o.name) + ")");
        if (const TsCraftRow* r = RowOf(o.id))
            world.Send(TsCraftItemMsg(o.id, r->formula, r->units),
                       pCrHex(0x2a0) + " offer " + std::to_string(o.id) + " row " +
                           std::to_string(r->formula));
        ids.push_back(o.id);
    }
    world.Send(TsCraftListOpenMsg(kTsCraftKind, crafter.agent, 0, 1, 0, ids, u""),
               pCrHex(0x2a1) + " crafter " + std::to_string(crafter.agent) + " opens with " +
                   std::to_string(ids.size()) + " offers");
    m_open = true;
}

// A material stack whose quantity changes goes and comes back in its slot
// (0x287, 0x283, 0x284): the crafter's pane follows carried materials by
// their arrivals and departures only.
void CTsCraft::Restack(CTsWorld& world, uint32_t id, uint32_t quantity) {
    TsItemsItem* stack = m_items->Item(id);
    if (!stack) return;
    // The quantity is the stack's new total, not a change. At zero the whole stack is taken
    // instead, so no empty item stays behind: using 4 of 10 passes 6, using all 10 passes 0.
    if (quantity == 0) {
        m_items->Take(world, id, stack->quantity);
        return;
    }
    stack->quantity = quantity;
    world.Send(TsItemsRemovedMsg(id), pCrHex(0x287) + " item " + std::to_string(id) + " restacked");
    world.Send(TsItemsRecordMsg(*stack),
               pCrHex(0x283) + " item " + std::to_string(id) + " now " + std::to_string(quantity));
    world.Send(TsItemsPlacedMsg(m_items->Inventory().id, id, stack->bag, stack->slot),
               pCrHex(0x284) + " item " + std::to_string(id) + " back to bag " +
                   std::to_string(stack->bag) + " slot " + std::to_string(stack->slot));
}

// Works as OpenCrafter does, with the wanted item's record sent as well, since the list refers to
// it by id.
void CTsCraft::OpenCollector(CTsWorld& world) {
    std::vector<uint32_t> ids;
    world.Send(TsItemsRecordMsg(collector.wanted), pCrHex(0x283) + " wanted " +
                                                       std::to_string(collector.wanted.id) + " x" +
                                                       std::to_string(collector.wanted.quantity));
    for (const TsItemsItem& r : collector.rewards) {
        world.Send(TsItemsRecordMsg(r), pCrHex(0x283) + " reward " + std::to_string(r.id) + " (" +
                                            pCrAscii(r.name) + ")");
        ids.push_back(r.id);
    }
    world.Send(TsCraftListOpenMsg(kTsCraftCollectKind, collector.agent, 0, 1, collector.wanted.id,
                                  ids, collector.words),
               pCrHex(0x2a1) + " collector " + std::to_string(collector.agent) + " opens with " +
                   std::to_string(ids.size()) + " rewards");
    m_collectorOpen = true;
}

// Trades the player's stacks for one reward. Every check comes before the first change, so a false
// result leaves the inventory untouched and OnRequest can answer with a plain refusal.
bool CTsCraft::Collect(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& m) {
    // Word i of the request, counted after the four-byte header.
    auto w = [&](size_t i) { return TsWord(m, 4 + 4 * i); };
    // Code 84 carries five more words than code 81 ahead of the received part, the quantity bytes
    // among them, so the gold received sits at word 24 instead of 19 and the reward's id at 26
    // instead of 21.
    const bool lists = code == 84;
    const size_t goldReceived = lists ? 24 : 19, received = lists ? 26 : 21;
    const uint32_t given = w(2), reward = w(received);
    world.Log("game: <- " + std::to_string(code) + " collect: " + std::to_string(given) +
              " stacks for reward " + std::to_string(reward));
    const TsItemsItem* chosen = nullptr;
    for (const TsItemsItem& r : collector.rewards)
        if (r.id == reward) chosen = &r;
    // The trade involves no gold either way, so both gold words have to be zero, and exactly one
    // reward is asked for. The free slot is required up front, even when the stacks handed over
    // would empty one.
    if (!m_collectorOpen || !chosen || w(received - 1) != 1 || w(1) || w(goldReceived) ||
        given == 0 || given > kCrStacksMax || m_items->FreeBagSlots() == 0)
        return false;
    // The stacks and the pieces of each: the quantity list, or whole stacks.
    std::vector<std::pair<uint32_t, uint32_t>> takes;
    uint64_t total = 0;
    // With code 84 the quantity of stack k is one byte, 80 bytes past the header; a byte beyond
    // the message's end counts as 0 and so refuses. Code 81 has no such list and hands over whole
    // stacks.
    for (uint32_t k = 0; k < given; ++k) {
        const TsItemsItem* s = m_items->Item(w(3 + k));
        const size_t at = 4 + 4 * 20 + k;
        const uint32_t q = !s ? 0 : lists ? (at < m.size() ? m[at] : 0) : s->quantity;
        // A stack listed twice is refused, or its pieces would count twice towards the total.
        for (const auto& [id, n] : takes)
            if (s && id == s->id) return false;
        if (!s || !pCrCarried(*s) || s->type != collector.wanted.type ||
            s->fileId != collector.wanted.fileId || q == 0 || q > s->quantity)
            return false;
        takes.push_back({s->id, q});
        total += q;
    }
    // The sum has to match exactly: for ten ingots, stacks of 4 and 6 pass, while 4 and 7 are
    // refused rather than trimmed.
    if (total != collector.wanted.quantity) return false;
    for (const auto& [id, q] : takes) Restack(world, id, m_items->Item(id)->quantity - q);
    TsItemsItem gift = *chosen;
    // A new id keeps the delivered item apart from the template, which stays on offer.
    gift.id = m_items->NewItemId();
    m_items->Receive(world, gift);
    return true;
}

// Adds to the first carried stack of the material that can take the whole amount, and otherwise
// starts a new one. An amount is not split: 3 more on a stack of 248 would pass 250, so they look
// for another stack or a slot of their own.
void CTsCraft::GiveMaterial(CTsWorld& world, uint32_t material, uint32_t quantity) {
    for (const TsItemsItem& i : m_items->Inventory().items)
        if (i.type == kCrTypeMaterial && i.material == material && pCrCarried(i) &&
            i.quantity + quantity <= kCrCapStack) {
            Restack(world, i.id, i.quantity + quantity);
            return;
        }
    // Indexed by the material number; a number of 3 or more falls back to a general name below.
    static const char16_t* const kNames[] = {u"Iron Ingot", u"Wood Plank", u"Bolt of Cloth"};
    TsItemsItem i;
    i.id = m_items->NewItemId();
    i.fileId = kCrModel + (material == kTsCraftIron ? 9 : material == kTsCraftWood ? 11 : 12);
    i.type = i.typeWord = kCrTypeMaterial;
    i.value = material == kTsCraftIron ? 2 : material == kTsCraftWood ? 1 : 3;
    i.flags = kCrMaterialFlags;
    i.quantity = quantity;
    i.material = material;
    i.name = material < 3 ? kNames[material] : u"Material";
    i.description = u"Crafting material";
    i.modifiers = {{kTsCraftModValue, int32_t(i.value)}};
    if (!m_items->Receive(world, i)) world.Log("game:    no free slot for the materials");
}

// Makes q pieces of an offer for exact gold and materials. As in Collect, everything is checked
// and the takes are planned before the first change, so a refusal costs the player nothing.
bool CTsCraft::Craft(CTsWorld& world, const std::vector<uint8_t>& m) {
    auto w = [&](size_t i) { return TsWord(m, 4 + 4 * i); };
    const uint32_t gold = w(1), given = w(2), offerId = w(26);
    // The number of pieces is a single byte 172 bytes past the header. A message too short to hold
    // it reads as 0 and is refused.
    const uint32_t q = 4 + 4 * 43 < m.size() ? m[4 + 4 * 43] : 0;
    world.Log("game: <- 84 craft " + std::to_string(q) + " of item " + std::to_string(offerId) +
              " for " + std::to_string(gold) + " gold and " + std::to_string(given) + " stacks");
    if (!m_open || w(25) != 1 || given > kCrStacksMax || w(24) != 0 || q == 0) return false;
    const TsItemsItem* offer = nullptr;
    for (const TsItemsItem& o : crafter.offers)
        if (o.id == offerId) offer = &o;
    const TsCraftRow* row = offer ? RowOf(offer->id) : nullptr;
    const TsCraftFormula* f = row ? TsCraftFindFormula(row->formula) : nullptr;
    if (!f || row->units == 0) return false;
    // A stackable offer is made as one item of quantity q and needs one free slot; any other is
    // made as q items and needs q slots.
    const bool stack = (offer->flags & kCrStackable) != 0;
    if (q > (stack ? kCrCapStack : kCrCapPiece)) return false;
    const uint64_t price = uint64_t(f->gold) * q;
    const uint32_t carried = m_items->Inventory().goldCarried;
    // The gold sent has to equal the price worked out here: two vests at 100 cost 200. The product
    // is 64-bit so it cannot wrap. Slots are counted before the materials leave, so one that a
    // used-up stack would free does not help.
    if (gold != price || price > carried || m_items->FreeBagSlots() < (stack ? 1 : q)) return false;
    // The given stacks: carried materials of the formula, each once.
    std::vector<const TsItemsItem*> stacks;
    for (uint32_t k = 0; k < given; ++k) {
        const TsItemsItem* s = m_items->Item(w(3 + k));
        bool known = false;
        // A stack whose material the formula does not use refuses the whole request, as does a
        // stack named twice.
        for (const auto& [material, perUnit] : f->materials) known |= s && s->material == material;
        if (!s || !pCrCarried(*s) || s->type != kCrTypeMaterial || !known ||
            std::find(stacks.begin(), stacks.end(), s) != stacks.end())
            return false;
        stacks.push_back(s);
    }
    // Each material's need from its stacks, smallest first.
    std::vector<std::pair<uint32_t, uint32_t>> takes;  // {item, quantity}
    // Using small stacks first empties slots sooner. Two vests need 8 cloth: stacks of 3 and 6
    // give 3 and 5, leaving one stack of 1. Equal stacks go by id, which keeps the choice
    // predictable. Takes are kept by id, because Restack may remove a stack altogether.
    for (const auto& [material, perUnit] : f->materials) {
        std::vector<const TsItemsItem*> of;
        for (const TsItemsItem* s : stacks)
            if (s->material == material) of.push_back(s);
        std::sort(of.begin(), of.end(), [](const TsItemsItem* a, const TsItemsItem* b) {
            return a->quantity != b->quantity ? a->quantity < b->quantity : a->id < b->id;
        });
        uint64_t need = uint64_t(perUnit) * row->units * q;
        for (const TsItemsItem* s : of) {
            if (!need) break;
            const uint32_t take = uint32_t(std::min<uint64_t>(need, s->quantity));
            takes.push_back({s->id, take});
            need -= take;
        }
        // The stacks named in the request have to cover the need by themselves; other materials
        // the player carries are not drawn on.
        if (need) return false;
    }
    for (const auto& [id, quantity] : takes)
        Restack(world, id, m_items->Item(id)->quantity - quantity);
    for (uint32_t k = 0; k < (stack ? 1 : q); ++k) {
        TsItemsItem made = *offer;
        made.id = m_items->NewItemId();
        made.quantity = stack ? q : 1;
        SetRow(made.id, row->formula, row->units);
        m_items->Receive(world, made);
        world.Send(TsCraftItemMsg(made.id, row->formula, row->units),
                   pCrHex(0x2a0) + " item " + std::to_string(made.id) + " row " +
                       std::to_string(row->formula));
    }
    // The price was checked against the carried gold, so it fits 32 bits and the subtraction
    // cannot go below zero.
    m_items->SetGoldCarried(world, carried - uint32_t(price));
    return true;
}

// First step of a salvage: remembers the kit and the item and tells the client what can be had.
// Nothing is used up until SalvageMaterials or SalvageComponent follows.
void CTsCraft::Salvage(CTsWorld& world, uint32_t kitId, uint32_t targetId) {
    const TsItemsItem* kit = m_items->Item(kitId);
    const TsItemsItem* target = m_items->Item(targetId);
    // Cleared before the checks, so a refused request also ends any salvage begun earlier.
    m_kit = m_target = 0;
    const Upgraded* up = nullptr;
    for (const Upgraded& u : m_upgraded)
        if (u.before.id == targetId) up = &u;
    // A worn item may be salvaged too; a bag may not.
    const bool held = target && (pCrCarried(*target) || target->equipSlot < 9);
    // The item needs a formula row or an upgrade on record, since one of them decides what it
    // gives. The message below offers the component's id if there is one, else 0.
    if (!kit || kit->type != kCrTypeKit || !pCrCarried(*kit) || !held || target == kit ||
        (!RowOf(targetId) && !up)) {
        world.Log("game:    refused: no kit, or nothing to salvage there");
        return;
    }
    m_kit = kitId;
    m_target = targetId;
    // An offered component is known to the client by its record.
    if (up) SendRecord(world, up->component, "(the component it carries)");
    world.Send(TsCraftSalvageOfferMsg(targetId, up ? up->component.id : 0, 0, 0),
               pCrHex(0x2a2) + " salvage of item " + std::to_string(targetId) + " offers " +
                   (up ? "its component" : std::string("materials")));
}

void CTsCraft::UseKit(CTsWorld& world, uint32_t kit) { m_items->Take(world, kit, 1); }

// Breaks the remembered item down. The kit and item are looked up again because other requests may
// have come in since Salvage.
void CTsCraft::SalvageMaterials(CTsWorld& world) {
    const TsItemsItem* target = m_items->Item(m_target);
    const TsCraftRow* row = RowOf(m_target);
    const TsCraftFormula* f = row ? TsCraftFindFormula(row->formula) : nullptr;
    if (!target || !m_items->Item(m_kit) || !f) {
        world.Log("game:    refused: no salvage under way, or nothing it gives");
        m_kit = m_target = 0;
        return;
    }
    // The ids are copied out before the members are cleared, so the salvage is over for later
    // requests while this one still has what it needs.
    const uint32_t id = m_target, kit = m_kit;
    m_kit = m_target = 0;
    // An upgrade's record goes with its item: the component is lost here, and only
    // SalvageComponent gives it back.
    m_upgraded.erase(std::remove_if(m_upgraded.begin(), m_upgraded.end(),
                                    [&](const Upgraded& u) { return u.before.id == id; }),
                     m_upgraded.end());
    // Yield and equip slot are read now, as the row and the item are both removed below.
    const auto yield = TsCraftSalvageYield(*f, row->units);
    const uint32_t worn = target->equipSlot;
    m_items->Take(world, id, target->quantity);
    // A worn item salvaged leaves its slot, and the character wears nothing there.
    if (worn < 9)
        world.Send(TsItemsAgentEquipMsg(m_items->Inventory().id, worn, 0),
                   pCrHex(0x28b) + " agent " + std::to_string(m_items->Inventory().id) +
                       " wears nothing in slot " + std::to_string(worn));
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                                [&](const TsCraftRow& r) { return r.item == id; }),
                 m_rows.end());
    for (const auto& [material, quantity] : yield) GiveMaterial(world, material, quantity);
    UseKit(world, kit);
}

// Takes the component off again and keeps the item. Option 0 is the one that Salvage ever fills
// in, and a free slot has to be there for the component.
void CTsCraft::SalvageComponent(CTsWorld& world, uint32_t option) {
    auto it = std::find_if(m_upgraded.begin(), m_upgraded.end(),
                           [&](const Upgraded& u) { return u.before.id == m_target; });
    TsItemsItem* target = m_items->Item(m_target);
    if (option != 0 || it == m_upgraded.end() || !target || !m_items->Item(m_kit) ||
        m_items->FreeBagSlots() == 0) {
        world.Log("game:    refused: no such component to salvage");
        m_kit = m_target = 0;
        return;
    }
    const uint32_t kit = m_kit;
    m_kit = m_target = 0;
    // The item is as it was before the upgrade, where it lies now.
    const TsItemsItem component = it->component;
    TsItemsItem restored = it->before;
    restored.bag = target->bag;
    restored.slot = target->slot;
    restored.equipSlot = target->equipSlot;
    *target = restored;
    m_upgraded.erase(it);
    SendRecord(world, *target, "without its component");
    m_items->Receive(world, component);
    UseKit(world, kit);
}

// The client asks twice for the same item. The first query finds a fitting upgrade and answers
// 0x2a3 naming it; the second finds that step still standing and answers 0x2a4. A query for
// another item starts over.
void CTsCraft::UpgradeQuery(CTsWorld& world, uint32_t targetId) {
    const TsItemsItem* target = m_items->Item(targetId);
    if (m_stepped && m_upgradeTarget == targetId && target && m_items->Item(m_component)) {
        world.Send(TsCraftUpgradeOpenMsg(targetId),
                   pCrHex(0x2a4) + " upgrade of item " + std::to_string(targetId) + " asks");
        return;
    }
    m_upgradeTarget = m_component = 0;
    m_stepped = false;
    bool upgraded = false;
    for (const Upgraded& u : m_upgraded) upgraded |= u.before.id == targetId;
    uint32_t component = 0;
    // Takes the first carried upgrade whose kTsCraftModFits value equals the target's type: a
    // value of 2 fits items of type 2. An item that already carries an upgrade gets none, so
    // m_upgraded holds one record per item.
    for (const TsItemsItem& i : m_items->Inventory().items) {
        if (component || !target || upgraded || i.type != kCrTypeUpgrade || !pCrCarried(i))
            continue;
        for (const TsItemsModifier& mod : i.modifiers)
            if (mod.id == kTsCraftModFits && uint32_t(mod.value) == target->type) component = i.id;
    }
    if (!component) {
        world.Log("game:    refused: no upgrade the player carries fits item " +
                  std::to_string(targetId));
        return;
    }
    m_upgradeTarget = targetId;
    m_component = component;
    m_stepped = true;
    world.Send(TsCraftUpgradeStepMsg(targetId, component),
               pCrHex(0x2a3) + " upgrade of item " + std::to_string(targetId) + " with item " +
                   std::to_string(component));
}

void CTsCraft::UpgradeAccept(CTsWorld& world) {
    TsItemsItem* target = m_items->Item(m_upgradeTarget);
    const TsItemsItem* component = m_items->Item(m_component);
    const bool ok = m_stepped && target && component;
    // The step is spent whether or not the upgrade goes through, so a second accept needs a new
    // query.
    m_stepped = false;
    if (!ok) {
        world.Log("game:    refused: no upgrade asked");
        return;
    }
    // Both copies are taken before the item changes and the component is used up; SalvageComponent
    // later restores the item and returns the component from them.
    Upgraded u{*target, *component};
    m_upgraded.push_back(u);
    // The component's modifiers join the item's (what fits and its value stay its own);
    // its name's first word goes before the item's.
    for (const TsItemsModifier& mod : component->modifiers)
        if (mod.id != kTsCraftModFits && mod.id != kTsCraftModValue) pCrAddModifier(*target, mod);
    const std::u16string& n = component->name;
    // "Sundering Edge" on an item named "Steel Axe" makes "Sundering Steel Axe". A component name
    // without a space is used whole, as find then returns npos.
    target->name = n.substr(0, n.find(u' ')) + u" " + target->name;
    target->flags |= kTsCraftCarriesComponent;
    const uint32_t componentId = m_component;
    m_upgradeTarget = m_component = 0;
    m_items->Take(world, componentId, 1);
    SendRecord(world, *target, "upgraded (" + pCrAscii(target->name) + ")");
}

// Colours an item, worn or carried, with one to four dyes. Any dye that fails its checks refuses
// the whole request before one is used.
void CTsCraft::Dye(CTsWorld& world, uint32_t targetId, const std::vector<uint32_t>& dyes) {
    TsItemsItem* target = m_items->Item(targetId);
    bool ok = target && target->type != kCrTypeDye && !(target->flags & kCrUndyeable) &&
              (target->bag < 5 || target->equipSlot < 9) && target->kind != 1 && !dyes.empty() &&
              dyes.size() <= kCrDyesMax;
    std::vector<uint32_t> words;
    for (size_t k = 0; ok && k < dyes.size(); ++k) {
        TsItemsItem* d = m_items->Item(dyes[k]);
        uint32_t uses = 0;
        // One stack may be named more than once, and each mention is one use: a red dye of
        // quantity 2 can be listed twice but not three times.
        for (uint32_t id : dyes) uses += id == dyes[k] ? 1 : 0;
        const int32_t* colour = d ? pCrModifier(*d, kTsCraftModDye) : nullptr;
        ok = d && d->type == kCrTypeDye && pCrCarried(*d) && colour && d->quantity >= uses;
        if (ok) words.push_back(uint32_t(*colour));
    }
    // A mix of zero means that no dye word began with a colour digit, so there is nothing to
    // apply.
    const uint32_t mix = ok ? TsCraftDyeMix(words) : 0;
    if (!ok || !mix) {
        world.Log("game:    refused: nothing to dye, or no dye for it");
        return;
    }
    // The new mix replaces the old colours and is not blended with them.
    if (int32_t* v = pCrModifier(*target, kTsCraftModDye))
        *v = int32_t(mix);
    else
        target->modifiers.push_back({kTsCraftModDye, int32_t(mix)});
    // Counts colour digits from the low end up to the first zero: 0x52 counts as 2.
    uint32_t colours = 0;
    while (colours < 4 && ((mix >> (4 * colours)) & 0xF)) ++colours;
    target->dyeCount = colours;
    SendRecord(world, *target, "dyed " + pCrHex(mix));
    for (uint32_t id : dyes) m_items->Take(world, id, 1);
}

// Returns true when the request was handled here, including when it was refused with a log line or
// a failure message, and false when it is not one of these.
bool CTsCraft::OnRequest(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& m) {
    auto w = [&](size_t i) { return TsWord(m, 4 + 4 * i); };
    switch (code) {
        case 0x42:
            // Opens a pane once the dialog reply matches, provided the dialog is with that very
            // agent and has not ended. The result is false even when a pane opens.
            if (crafter.agent && w(0) == crafter.answer && npc && npc->Speaker() == crafter.agent &&
                npc->Page() != kTsNpcEnd)
                OpenCrafter(world);
            if (collector.agent && w(0) == collector.answer && npc &&
                npc->Speaker() == collector.agent && npc->Page() != kTsNpcEnd)
                OpenCollector(world);
            return false;
        case 81:
        case 84:
            // The first word picks the trade. The collector takes either code, the crafter only
            // 84, and any other kind is left unhandled.
            if (w(0) == kTsCraftCollectKind) {
                if (Collect(world, code, m)) {
                    world.Send(TsItemsVendorDoneMsg(kTsCraftCollectKind),
                               pCrHex(0x28e) + " exchange done");
                } else {
                    world.Log("game:    refused: not the wanted items, or no such reward");
                    world.Send(TsItemsVendorFailedMsg(kTsCraftCollectKind, 1),
                               pCrHex(0x28f) + " exchange refused");
                }
                return true;
            }
            if (w(0) != kTsCraftKind || code != 84) return false;
            if (Craft(world, m)) {
                world.Send(TsItemsVendorDoneMsg(kTsCraftKind), pCrHex(0x28e) + " craft done");
            } else {
                world.Log("game:    refused: not an offer, or the gold or materials do not match");
                world.Send(TsItemsVendorFailedMsg(kTsCraftKind, 1),
                           pCrHex(0x28f) + " craft refused");
            }
            return true;
        case 125:
            world.Log("game: <- 125 salvage item " + std::to_string(w(2)) + " with kit " +
                      std::to_string(w(1)));
            Salvage(world, w(1), w(2));
            return true;
        case 126:
            world.Log("game: <- 126 salvage cancelled");
            m_kit = m_target = 0;
            return true;
        // Both codes run the same salvage; the code shows up in the log alone.
        case 127:
        case 128:
            world.Log("game: <- " + std::to_string(code) + " salvage for materials");
            SalvageMaterials(world);
            return true;
        case 129:
            world.Log("game: <- 129 salvage component " + std::to_string(w(0)));
            SalvageComponent(world, w(0));
            return true;
        case 134:
            world.Log("game: <- 134 upgrade query for item " + std::to_string(w(1)));
            UpgradeQuery(world, w(1));
            return true;
        case 135:
            world.Log("game: <- 135 upgrade declined");
            m_upgradeTarget = m_component = 0;
            m_stepped = false;
            return true;
        case 136:
            world.Log("game: <- 136 upgrade accepted");
            UpgradeAccept(world);
            return true;
        case 112: {
            const uint32_t count = w(1);
            world.Log("game: <- 112 dye item " + std::to_string(w(0)) + " with " +
                      std::to_string(count) + " dyes");
            std::vector<uint32_t> dyes;
            for (uint32_t k = 0; k < count && k < kCrDyesMax; ++k) dyes.push_back(w(2 + k));
            // Too many dyes empty the list, so Dye refuses the request rather than applying the
            // first four.
            if (count > kCrDyesMax) dyes.clear();
            Dye(world, w(0), dyes);
            return true;
        }
        default:
            return false;
    }
}
