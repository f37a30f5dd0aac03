/*
 * Builds and runs the pane that lets a player pick where to travel: it creates the child controls,
 * fills them from the constant map table and the travel and guild data, and keeps the chosen map,
 * territory, language and district. Messages enter through one procedure, which answers a few
 * itself and passes the rest to the pane instance. Creation ends by choosing a map, and choosing a
 * map stores the destination and refreshes the controls, so the children must exist first. Child
 * notifications then change the stored destination or tell the parent to act on it. Painting is
 * separate and uses just the anchor point kept at creation.
 */
#include "Products/Zv/Map/GmMapInfo.h"

#include <cstring>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlTextSelectable.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Products/Zv/Map/GmMapHelpers.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiCtlDistrict.h"
#include "Products/Zv/Ui/UiCtlMapImage.h"
#include "Products/Zv/Ui/UiCtlScrollView.h"
#include "Products/Zv/Ui/UiTabard.h"
#include "Products/Zv/Ui/UiTravel.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstMission.h"
#include "client/game/GuCli.h"
#include "client/game/ConstText.h"

// Finds the corner of the body nearest the anchor and fans out from there: v[1] is that corner,
// v[2] the other end of its horizontal edge, v[3] the other end of its vertical edge. With left
// 100, bottom 100, right 300, top 200 the body is 105..296 by 104..203. An anchor at (50, 150)
// lies beside it only, so the one triangle joins the anchor to (105, 203) and (105, 104), the
// whole left edge.
uint32_t GmMapInfoPointer(FrPoint a, const FrameRect& r, FrPoint v[4], uint32_t tri[2][3]) {
    const float x0 = r.left, y0 = r.bottom, x1 = r.right, y1 = r.top;
    // The body differs from the paint rectangle by a few units on each side, so the wedge meets
    // the drawn border rather than the frame's outer edge.
    const float b[4] = {x0 + 5, y0 + 4, x1 - 4, y1 + 3};
    const bool left = a.x < (x0 + x1) / 2, low = a.y < (y0 + y1) / 2;
    const float nearX = left ? b[0] : b[2], farX = left ? b[2] : b[0];
    const float nearY = low ? b[1] : b[3], farY = low ? b[3] : b[1];
    v[0] = a, v[1] = {nearX, nearY}, v[2] = {farX, nearY}, v[3] = {nearX, farY};
    // An anchor above or below the body gets the triangle to the horizontal edge, one to the left
    // or right gets the triangle to the vertical edge, and a diagonal one gets both. An anchor
    // inside the body gets neither, and the result 0 tells the painter to draw nothing.
    uint32_t n = 0;
    if (a.y < b[1] || a.y > b[3]) tri[n][0] = 0, tri[n][1] = 2, tri[n][2] = 1, ++n;
    if (a.x < b[0] || a.x > b[2]) tri[n][0] = 0, tri[n][1] = 1, tri[n][2] = 3, ++n;
    return n;
}

namespace {

// Both flags are tested against word 4 of a map's row; the guild hall type is compared with word
// 3.
constexpr uint32_t kInfoFlagPortList = 0x10000u, kInfoFlagStandsFor = 0x8000000u;
constexpr uint32_t kInfoTypeGuildHall = 4;
constexpr uint32_t kInfoTextTravel = 687, kInfoTextPorts = 697;
constexpr uint32_t kInfoTextHeld = 692, kInfoTextHeldBy = 510, kInfoTextUnheld = 693;
constexpr uint32_t kInfoTextSide = 694, kInfoTextNewLine = 2, kInfoTextBreak = 7;
constexpr uint32_t kInfoTextNoSide = 3;

// Bounds the id before the table is read. Callers must handle null: creation asserts on it, the
// port list skips the entry and Refresh leaves the controls as they were.
const ConstMapRow* pInfoRow(uint32_t mapId) {
    return mapId < CONST_MAP_COUNT ? ConstMissionGetMap(mapId) : nullptr;
}

// The pane's state is the destination under construction. SetMap replaces all four of its values
// together, while the district chooser later changes territory, language and district but leaves
// the map alone.
class CMapInfoPane final : public UiCtlInstance {
public:
    void OnPaint(FrWord w) override;
    void OnCreate(FrWord arg) override;
    void OnChildNotify(FrWord w) override;

    void SetMap(uint32_t mapId);
    void Refresh();

    // These starting values last only until OnCreate calls SetMap, which overwrites language,
    // district, mapId and territory.
    uint32_t language = 18;
    int32_t district = -1;
    uint32_t mapId = GM_MAP_NONE;
    uint32_t territory = 7;
    float anchorX = 0, anchorY = 0;
    uint32_t paneMap = GM_MAP_NONE;  // the clicked place (the port list's owner)
};

FrameId pInfoChild(FrameId pane, uint32_t id) { return FrGetChild(pane, id); }

// The word points at a word that in turn holds the address of the create record, hence the double
// step. The record's map must have a row, because the row decides which children and which form
// the pane gets.
void CMapInfoPane::OnCreate(FrWord w) {
    const FrWord argWord = w ? *reinterpret_cast<const FrWord*>(w) : 0;
    ASSERTMSG(argWord != 0, "the outpost info pane needs its create record");
    const auto* arg = reinterpret_cast<const GmMapInfoCreate*>(argWord);
    const ConstMapRow* row = pInfoRow(arg->mapId);
    ASSERT(row != nullptr);
    paneMap = arg->mapId;
    // The two kinds of place exclude each other, as each selects its own form below. A guild hall
    // gets no district chooser, so later code has to look that child up and accept that it is
    // absent.
    const bool hall = row[3] == kInfoTypeGuildHall;
    const bool portList = (row[4] & kInfoFlagPortList) != 0;
    ASSERTMSG(!(hall && portList), "a guild hall lists no ports");
    const FrameId f = frameId;
    const FrameId border = FrCreate(f, 0, GM_MAP_INFO_BORDER, UiCtlFrameSkin, 0, u"BorderThumb");
    FrSetHandlerFlags(border, UiCtlFrameSkin, 1, 0);
    FrSetZOrder(border, 2);
    CtlBtnSetText(FrCreate(f, 559104, GM_MAP_INFO_CANCEL, UiCtlBtn, 0, u"BtnCancel"),
                  TextEncodeId(TEXT_CANCEL));
    CtlBtnSetText(FrCreate(f, 561152, GM_MAP_INFO_TRAVEL, UiCtlBtn, 0, u"BtnTravel"),
                  TextEncodeId(kInfoTextTravel));
    if (!hall) FrCreate(f, 1024, GM_MAP_INFO_DISTRICT, UiCtlDistrictDrop, 0, u"District");
    const FrameId thumb =
        FrCreate(f, 1024, GM_MAP_INFO_THUMB, UiCtlMapImage, GM_MAP_NONE, u"ImgThumb");
    FrSetZOrder(thumb, 0);
    // The tabard starts with no guild data; Refresh supplies the data and shows the control once a
    // guild is found.
    const UiTabardArg none{0, nullptr};
    const FrameId tabard = FrCreate(f, 0, GM_MAP_INFO_TABARD, UiCtlTabard,
                                    reinterpret_cast<FrWord>(&none), u"TabardAlliance");
    FrSetZOrder(tabard, 1);
    const FrameId desc = FrCreate(f, 32768, GM_MAP_INFO_DESC, UiCtlScrollView, 0, u"TxtDesc");
    FrCreate(desc, 0, UI_SCROLLVIEW_CONTENT, CtlTextMlProc, 0, nullptr);
    const FrameId title = FrCreate(f, 167936, GM_MAP_INFO_TITLE, CtlTextProc, 0, u"TxtTitle");
    FrSetFont(title, 8);
    FrameId list = 0;
    uint32_t ports = 0;
    if (portList) {
        FrCreate(f, 4096, GM_MAP_INFO_GAP_PORTS, CtlTextProc, 0, u"GapPorts");
        const FrameId view =
            FrCreate(f, 32768, GM_MAP_INFO_PORTS, UiCtlScrollView, 0, u"ListPorts");
        list = FrCreate(view, 24576 | CTLFRAMELIST_STYLE_AUTOSELECT, UI_SCROLLVIEW_CONTENT,
                        CtlFrameListSelectProc, 0, nullptr);
        FrPushHandler(list, UiCtlFrameSkin, 0);
        const FrameId pt =
            FrCreate(f, 131072, GM_MAP_INFO_PORTS_TITLE, CtlTextProc, 0, u"TxtPorts");
        CtlTextSetText(pt, TextEncodeId(kInfoTextPorts));
        FrSetFont(pt, 8);
        // The ports can change while the map is open (observing, unlocks): an
        // empty list leaves the pane describing the clicked place.
        Array<uint32_t> maps;
        // A world number of 8 or more is replaced by 0 before the query, which takes worlds below
        // 8.
        MapGetPortMaps(row[1] < 8 ? row[1] : 0, &maps);
        for (uint32_t i = 0; i < maps.Count(); ++i) {
            const ConstMapRow* port = pInfoRow(maps[i]);
            // Ports on the clicked place's own world are left out, so the list offers only
            // crossings to other worlds.
            if (!port || port[1] == row[1]) continue;
            // The map id is used as the item's id, which is why the list's selection can be handed
            // to SetMap directly as a map.
            const FrameId item = CtlQuery65Args4(list, 4096, maps[i], CtlTextSelectableProc, 0);
            if (item)
                FrSendMsg(item, CTLTEXTSEL_SETTEXT,
                          reinterpret_cast<FrWord>(TextEncodeId(port[29])), 0);
            ++ports;
        }
        if (!ports) LogPrintfA(2, "GmMapInfo: no ports to list for map %u", arg->mapId);
    }
    // The form is chosen after the children exist and depends on the same two flags that decided
    // which of them were made. A new optional child needs a place in the forms of the kinds that
    // create it.
    FrSetForm(f, portList ? u"GmMapInfo-UsingPortList"
                 : hall   ? u"GmMapInfo-GuildHall"
                          : u"GmMapInfo");
    anchorX = arg->x, anchorY = arg->y;
    // The pane describes the clicked place unless the port list has entries and one is selected;
    // then it opens on that port. paneMap still names the clicked place.
    uint32_t map = arg->mapId;
    uint32_t selected = 0;
    if (list && ports && CtlFrameListGetSelection(list, &selected)) map = selected;
    SetMap(map);
    // Subscribed last, when the children and the chosen map are in place, so that a change of
    // territories can run Refresh on a complete pane.
    FrSubscribe(f, GU_EVENT_TERRITORIES);
}

// Takes territory and language for the new map from the travel settings and returns the district
// to 0, so a district picked for the previous map is not carried over. The fields are stored
// before Refresh because Refresh reads them.
void CMapInfoPane::SetMap(uint32_t map) {
    int32_t t = 0;
    uint32_t l = 0;
    UiTravelGetDistrict(map, &t, &l);
    language = l, district = 0, mapId = map, territory = uint32_t(t);
    Refresh();
}

// Writes the stored destination into the controls without changing it. It runs after a new map is
// set and again when territories change, and the second case keeps the player's district choice
// because OnChildNotify has already stored it.
void CMapInfoPane::Refresh() {
    const ConstMapRow* row = pInfoRow(mapId);
    if (!row) return;
    // The guild is looked up only for places whose row has word 10 set; a null result there means
    // the place is held by no guild and selects the other text below.
    const GuCliOutpost* guild = row[10] ? GuCliGetOutpostGuild(mapId) : nullptr;
    if (const FrameId d = pInfoChild(frameId, GM_MAP_INFO_DISTRICT)) {
        uint32_t districtMap = mapId;
        // A place that stands for another offers that other map's districts, while its picture,
        // title and description still come from its own row.
        if (row[4] & kInfoFlagStandsFor) {
            ASSERTMSG(row[15] != GM_MAP_NONE, "a place that stands for another names it");
            districtMap = row[15];
        }
        DistrictChoice c{districtMap, int32_t(territory), language, uint32_t(district)};
        FrSendMsg(d, UI_DISTRICT_SET, reinterpret_cast<FrWord>(&c), 0);
    }
    FrSendMsg(pInfoChild(frameId, GM_MAP_INFO_THUMB), UI_MAPIMAGE_SET, mapId, 0);
    CtlTextSetText(pInfoChild(frameId, GM_MAP_INFO_TITLE), TextEncodeId(row[29]));
    EncodedText text = TextEncodeId(row[30]);
    if (row[10] && guild) {
        // Both arrays are one character longer than the copy and start zeroed, so they end in a
        // terminator even when the source fills its field. The name takes 32 characters, 64 bytes
        // or 16 words, from word 3, which puts the tag at word 19; its 12 bytes end where the
        // tabard data starts, at word 22.
        char16_t name[33] = {}, tag[7] = {};
        std::memcpy(name, guild->words + 3, 32 * sizeof(char16_t));
        std::memcpy(tag, guild->words + 19, 6 * sizeof(char16_t));
        const uint32_t side = guild->words[1];
        // Sides 0 and 1 have faction names; a larger value gets a neutral text instead of a lookup
        // outside that range.
        const EncodedText faction =
            side <= 1 ? TextEncodeId(ConstCharGetFactionName(side)) : TextEncodeId(kInfoTextNoSide);
        EncodedText held = TextEncodeFmt(kInfoTextHeld, TEXT_PARAM_TEXT1,
                                         TextEncodeFmt(kInfoTextHeldBy, TEXT_PARAM_STR1, name,
                                                       TEXT_PARAM_STR2, tag, TEXT_PARAM_END),
                                         TEXT_PARAM_END);
        held = TextAppendId(held, kInfoTextNewLine);
        held = TextAppendFmt(held, kInfoTextSide, TEXT_PARAM_TEXT2, faction, TEXT_PARAM_NUM1,
                             guild->words[2], TEXT_PARAM_END);
        held = TextAppendId(held, kInfoTextBreak);
        text = TextAppendId(held, row[30]);
    } else if (row[10]) {
        // A place that could be held but is not says so first, then gives the same description.
        text = TextAppendId(TextAppendId(TextEncodeId(kInfoTextUnheld), kInfoTextBreak), row[30]);
    }
    if (const FrameId desc = pInfoChild(frameId, GM_MAP_INFO_DESC))
        if (const FrameId ml = FrGetChild(desc, UI_SCROLLVIEW_CONTENT)) CtlTextMlSetText(ml, text);
    if (const FrameId tabard = pInfoChild(frameId, GM_MAP_INFO_TABARD)) {
        if (row[10] && guild) {
            const UiTabardArg a{0, guild->words + 22};
            FrSendMsg(tabard, UI_TABARD_SET, reinterpret_cast<FrWord>(&a), 0);
        }
        FrShow(tabard, row[10] && guild ? 1 : 0);
    }
}

// Turns the children's notifications into changes of the destination or a message to the parent.
// The pane starts no journey itself.
void CMapInfoPane::OnChildNotify(FrWord w) {
    const auto* n = reinterpret_cast<const FrameNotify*>(w);
    if (!n) return;
    switch (n->childId) {
        case GM_MAP_INFO_CANCEL:
            // The method returns straight after the destroy call; nothing may use the pane's
            // fields past this point.
            if (n->code == 6) FrDestroy(frameId);
            return;
        case GM_MAP_INFO_TRAVEL:
            if (n->code == 6) FrNotifyParent(frameId, 6, 0, 0);
            return;
        case GM_MAP_INFO_DISTRICT:
            if (n->code == 6 && n->word1) {
                const auto* c = reinterpret_cast<const DistrictChoice*>(n->word1);
                territory = uint32_t(c->territory), language = c->language;
                district = int32_t(c->district);
            }
            return;
        case GM_MAP_INFO_PORTS:
            if (n->code == CTLFRAMELIST_NOTIFY_SELECTED) {
                SetMap(uint32_t(n->word1));
            } else if (n->code == CTLFRAMELIST_NOTIFY_ITEM && n->word1) {
                // A choice straight from the list travels at once.
                const auto* item = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
                const auto* mouse = reinterpret_cast<const uint32_t*>(item->word1);
                // This branch does not read the item's map. It relies on the selection
                // notification having already moved mapId to the chosen port.
                if (item->code == 8 && mouse && (mouse[4] & 1u)) FrNotifyParent(frameId, 6, 0, 0);
            }
            return;
        default:
            return;
    }
}

void CMapInfoPane::OnPaint(FrWord w) {
    // The translucent wedge from the clicked tag to the pane, under the rest.
    const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
    const FrameId parent = FrGetParent(frameId);
    if (!info || !(info->layerMask & 1) || !parent) return;
    // The anchor was given in the parent's frame and has to be brought into this frame before it
    // is compared with the paint rectangle.
    const FrPoint a = FrMapPoint(parent, {anchorX, anchorY}, frameId);
    const float* fr = info->frameRect;
    const FrameRect r{fr[0], fr[1], fr[2], fr[3]};
    FrPoint v[4];
    uint32_t tri[2][3];
    const uint32_t n = GmMapInfoPointer(a, r, v, tri);
    if (!n) return;
    float xyz[4][3];
    for (int i = 0; i < 4; ++i) xyz[i][0] = v[i].x, xyz[i][1] = v[i].y, xyz[i][2] = 0;
    uint16_t idx[6];
    // Only the triangles in use are flattened: one gives 3 indices, two give 6, and the geometry
    // below is told n * 3. All four vertices are passed even when one is unused.
    for (uint32_t t = 0; t < n; ++t)
        for (int k = 0; k < 3; ++k) idx[t * 3 + k] = uint16_t(tri[t][k]);
    const HGrGeoset g = GrGeosetCreate(4, 1, xyz, n * 3, idx, 0);
    // Black with an alpha of 96 out of 255, a little over a third opaque.
    const uint8_t colour[4] = {0, 0, 0, 96};
    const HHandle tex = GrTextureCreateSolidColor(colour, 0);
    const uint32_t op = 7, stage = 0;
    const HGrMaterial mat =
        tex ? GrMatCreate(1, &tex, &op, &stage, nullptr, nullptr, 992, 0) : HGrMaterial(0);
    const HGrModel model = g && mat ? GrModelCreate(1, &g, &mat, nullptr, nullptr) : 0;
    if (model) FrContentAddItems(frameId, 1, &model, 0);
    // The local handles are released on both outcomes, whether the model was handed to the frame's
    // content or a step before it failed.
    HandleCloseSafe(model);
    HandleCloseSafe(mat);
    HandleCloseSafe(tex);
    HandleCloseSafe(g);
}

// Answers the class query, the parent's request for the destination and the territory event; the
// rest goes to the instance procedure, which brings the calls to OnCreate, OnPaint and
// OnChildNotify.
uint32_t pInfoProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            if (const auto* q = reinterpret_cast<FrameClassInfo*>(w)) {
                *q->baseProc = UiCtlDlg;
                if (q->baseFlags) *q->baseFlags |= 40;
            }
            return 0;
        case GM_MAP_INFO_MSG_CHOICE: {
            // The caller supplies the record to fill. The values follow the field order of
            // GmMapInfoChoice, so a change to that struct has to be matched here.
            ASSERT(w != 0);
            const auto* p = UiCtlInstanceGet<CMapInfoPane>(msg);
            *reinterpret_cast<GmMapInfoChoice*>(w) = {p->language, p->district, p->mapId,
                                                      p->territory};
            return 0;
        }
        case GU_EVENT_TERRITORIES:
            // The holder of an outpost may have changed, so the text and tabard are read again for
            // the map already chosen.
            UiCtlInstanceGet<CMapInfoPane>(msg)->Refresh();
            return 0;
        default:
            return UiCtlInstanceProc<CMapInfoPane>(msg, w, l);
    }
}

}  // namespace

uint32_t GmMapInfo(FrameMsg* msg, FrWord w, FrWord l) { return pInfoProc(msg, w, l); }
