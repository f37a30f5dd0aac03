/*
 * Turns the error results of server requests into encoded texts and shows them in boxes. Word 0 of
 * a result record is the code; the request kind may supply a special text, otherwise the general
 * code table does, and server addresses are then wrapped around it. Each box is a thin frame whose
 * child 0 is the real dialog: it passes activation down, translates the dialog's buttons into a 6
 * or 7 for its own parent, and destroys itself. The code decides between the login box, the
 * confirmation box and the numbered message box.
 */
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiHooks.h"
#include "Products/Zv/Ui/UiStart.h"

#include <cstring>
#include <iterator>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/net/GcAccount.h"
#include "client/game/ConstText.h"
#include "client/game/MsCli.h"

namespace {

// Error codes with boxes or texts of their own.
constexpr uint32_t kCodeAuth = 14;
constexpr uint32_t kCodeConfirm = 104;
constexpr uint32_t kCodeWide = 227;
constexpr uint32_t kCodeLastServer = 7;
constexpr uint32_t kCodeBanStatus = 8;
constexpr uint32_t kCodeBanDuration = 45;

constexpr uint32_t kTextNumbered = 1240;
constexpr uint32_t kTextOneAddress = 1241;
constexpr uint32_t kTextTwoAddresses = 38864;
constexpr uint32_t kTextAddress = 8;
constexpr uint32_t kTextNoAddress = 17;
constexpr uint32_t kTextBanNoAddress = 1295;
constexpr uint32_t kTextBanAddress = 1296;
constexpr uint32_t kTextBanNoDuration = 1271;
constexpr uint32_t kTextUnknown = 1272;

constexpr uint32_t kDialogStyle = DLGMSG_STYLE_KEEPOPEN | DLGMSG_STYLE_BTN5;
constexpr uint32_t kConfirmStyle = DLGMSG_STYLE_ICON1 | DLGMSG_STYLE_BTN5 | DLGMSG_STYLE_BTN2;
constexpr uint32_t kAuthStyle = FRAME_STYLE_MODAL | FRAME_STYLE_TOPLEVEL;
constexpr uint32_t kCodeBoxStyle = 0x80;

constexpr uint32_t kHoursPerYear = 8760;
constexpr uint32_t kSubCodeFirst = 1001;
// Both bounds match the ends of the run table below. A run added outside them is not reached from
// pGameServerText until they move too.
constexpr uint32_t kSubCodeLast = 1346;
constexpr uint32_t kNoWord = 0xFFFFFFFFu;

// Web link keys of the links 1-9 in a message box's text.
const uint32_t kLinkKeys[9] = {17, 8, 37, 13, 14, 16, 18, 11, 12};

// The ban tables use the same row with a ban reason in place of the error code.
struct CodeText {
    uint32_t code;
    uint32_t text;
};

// Searched from the front, so the rows need no order and the first match wins. A code without a
// row gets text 1272. Codes 128 and 167 are absent because their texts contain a second text,
// which a row cannot express.
const CodeText kCodeTexts[] = {
    {3, 1262},   {4, 1262},    {10, 1262},   {13, 1262},   {15, 1262},   {16, 1262},   {19, 1262},
    {20, 1262},  {24, 1262},   {40, 1262},   {42, 1262},   {46, 1262},   {48, 1262},   {50, 1262},
    {56, 1262},  {57, 1262},   {72, 1262},   {109, 1262},  {127, 1262},  {241, 1262},  {5, 1258},
    {6, 1255},   {7, 1257},    {9, 1283},    {11, 1265},   {12, 1256},   {17, 1279},   {26, 1264},
    {34, 1302},  {35, 1282},   {41, 1266},   {43, 1267},   {44, 1268},   {45, 1271},   {47, 1281},
    {49, 1263},  {58, 1253},   {93, 1284},   {94, 1299},   {95, 1300},   {102, 1244},  {103, 1243},
    {104, 1246}, {105, 1247},  {107, 1254},  {116, 1288},  {119, 1250},  {120, 1248},  {121, 1249},
    {122, 1251}, {125, 1297},  {126, 1298},  {133, 1245},  {140, 1306},  {141, 1305},  {164, 1259},
    {165, 1260}, {180, 61773}, {181, 41983}, {186, 47358}, {207, 59815}, {223, 81475},
};

// Game-server sub-codes: runs {first, last, text of first} rising together.
struct SubCodeRun {
    uint16_t first, last;
    uint32_t text;
};

// Both ends are inclusive. Sub-codes between the runs, such as 1034, have no text.
const SubCodeRun kSubCodes[] = {
    {1001, 1008, 39379}, {1009, 1021, 39388}, {1022, 1022, 38529}, {1023, 1032, 39401},
    {1036, 1049, 39411}, {1051, 1071, 39425}, {1072, 1072, 40463}, {1073, 1078, 39446},
    {1079, 1080, 38534}, {1081, 1082, 39452}, {1083, 1087, 39372}, {1088, 1089, 39454},
    {1090, 1090, 39377}, {1091, 1092, 39456}, {1093, 1093, 39378}, {1094, 1110, 39458},
    {1111, 1111, 39387}, {1112, 1125, 39475}, {1126, 1126, 40833}, {1129, 1129, 78168},
    {1131, 1131, 38529}, {1132, 1132, 77601}, {1133, 1133, 77643}, {1175, 1175, 58887},
    {1187, 1187, 68153}, {1188, 1188, 77602}, {1189, 1189, 81086}, {1190, 1203, 81326},
    {1204, 1204, 81088}, {1205, 1238, 81340}, {1239, 1240, 81089}, {1241, 1252, 81374},
    {1253, 1253, 81091}, {1254, 1255, 81386}, {1256, 1257, 81092}, {1258, 1288, 81388},
    {1289, 1289, 81094}, {1290, 1296, 81419}, {1297, 1297, 81095}, {1298, 1322, 81426},
    {1323, 1323, 81096}, {1324, 1338, 81451}, {1339, 1339, 81087}, {1340, 1346, 81466},
};

// Ban texts by reason: a year or more, and whole hours.
const CodeText kBanYearTexts[] = {
    {4, 1315},  {5, 1309},   {6, 1308},   {7, 1307},   {16, 1311},  {17, 1312},  {18, 1313},
    {19, 1314}, {20, 81870}, {26, 81875}, {27, 81874}, {29, 88053}, {30, 88053},
};
constexpr uint32_t kBanYearDefault = 1310;
const CodeText kBanHourTexts[] = {
    {1, 1319},  {2, 1321},  {4, 1322},  {5, 1318},   {6, 1317},   {7, 1316},   {10, 1320},
    {12, 1324}, {13, 1325}, {14, 1326}, {15, 1327},  {16, 1328},  {17, 1329},  {18, 1330},
    {19, 1331}, {21, 1333}, {22, 1334}, {25, 79423}, {28, 85985}, {29, 88053}, {30, 88053},
};
constexpr uint32_t kBanHourDefault = 1323;
constexpr uint32_t kBanReasonExtra = 25;  // also carries text 81877 under tag 10

// Where a request kind's record keeps its server address (kNoWord: none).
struct KindAddress {
    uint32_t kind, word;
};
// Counted in 32-bit words from the start of the record: for kind 14 the address begins at
// record[53].
const KindAddress kAddressWords[] = {
    {13, 38}, {14, 53}, {22, 1}, {29, 14}, {30, 3}, {35, 15},
};

const UiErrorHooks& pHooks() { return UiGetHooks().error; }

// Returns the text of the first row with this code, or the fallback.
uint32_t pFind(const CodeText* table, size_t n, uint32_t code, uint32_t fallback) {
    for (size_t i = 0; i < n; ++i)
        if (table[i].code == code) return table[i].text;
    return fallback;
}

// The characters lie inside the record from that word on; the word is not a pointer to them.
const char16_t* pString(const uint32_t* record, uint32_t word) {
    return reinterpret_cast<const char16_t*>(record + word);
}

EncodedText pWithString(uint32_t textId, const char16_t* string) {
    return TextEncodeFmt(textId, TEXT_PARAM_STR1, string, TEXT_PARAM_END);
}

EncodedText pWithText(uint32_t textId, uint32_t innerId) {
    return TextEncodeFmt(textId, TEXT_PARAM_TEXT1, TextEncodeId(innerId), TEXT_PARAM_END);
}

// The address at word of the record; false when it is all zero.
bool pRecordAddress(const uint32_t* record, uint32_t word, ExeAddr* out) {
    // Copied as bytes, since the record is only aligned for 32-bit words. The output is written
    // even when the answer is false.
    std::memcpy(out, record + word, sizeof(*out));
    static const ExeAddr zero{};
    return std::memcmp(out, &zero, sizeof(zero)) != 0;
}

// Text 8 with the address and port as a literal.
EncodedText pAddressText(const ExeAddr* addr) {
    char16_t buffer[32];
    ExeAddrFormat(addr, buffer, 32, 1);
    return pWithString(kTextAddress, buffer);
}

uint32_t pTerritoryName(int32_t territory) { return UiGetTerritoryNameText(territory); }

// The ban status text; used tells whether it named the address.
EncodedText pBanStatusText(int32_t territory, const uint32_t* record, uint32_t word, bool* used) {
    const EncodedText name = TextEncodeId(pTerritoryName(territory));
    ExeAddr addr;
    // Without an address text 17 takes its place, and used is left untouched, so the caller must
    // have set it to false.
    if (!pRecordAddress(record, word, &addr))
        return TextEncodeFmt(kTextBanNoAddress, TEXT_PARAM_TEXT1, name, TEXT_PARAM_TEXT2,
                             TextEncodeId(kTextNoAddress), TEXT_PARAM_END);
    *used = true;
    return TextEncodeFmt(kTextBanAddress, TEXT_PARAM_TEXT1, name, TEXT_PARAM_TEXT2,
                         pAddressText(&addr), TEXT_PARAM_END);
}

// The record's address (unless already named) and, for code 7, the last game
// server's address when it differs.
EncodedText pAddAddresses(EncodedText text, uint32_t code, const uint32_t* record, uint32_t word,
                          bool used) {
    ExeAddr addrs[2];
    uint32_t n = 0;
    // The address is read into the next free slot, but the count moves only when it is not zero,
    // so a zero address leaves the slot to the one below.
    if (word != kNoWord && !used && pRecordAddress(record, word, &addrs[n])) ++n;
    if (code == kCodeLastServer) {
        ExeAddr last{};
        static const ExeAddr zero{};
        // The last server is added only when it is known, not zero and not already listed, or the
        // same address would be shown twice. With record address A and last server B the result is
        // text 38864 with both; if they are equal it is text 1241 with one.
        if (MsCliGetServerAddress(&last) && std::memcmp(&last, &zero, sizeof(zero)) != 0 &&
            (n == 0 || ExeAddrCompare(&addrs[0], &last) != 0))
            addrs[n++] = last;
    }
    if (n == 0) return text;
    const EncodedText first = pAddressText(&addrs[0]);
    if (n == 1)
        return TextEncodeFmt(kTextOneAddress, TEXT_PARAM_TEXT1, text, TEXT_PARAM_TEXT2, first,
                             TEXT_PARAM_END);
    return TextEncodeFmt(kTextTwoAddresses, TEXT_PARAM_TEXT1, text, TEXT_PARAM_TEXT2, first,
                         TEXT_PARAM_TEXT3, pAddressText(&addrs[1]), TEXT_PARAM_END);
}

// Codes 175 and 179 of the game servers: the sub-code's text.
EncodedText pGameServerText(uint32_t code, const uint32_t* record, uint32_t* number) {
    if (code == 173) return TextEncodeId(40825);
    if (code == 174) return TextEncodeId(41252);
    if (code == 175 || code == 179) {
        // For these two codes word 1 holds the sub-code.
        const uint32_t sub = record[1];
        // A sub-code in range changes the number shown to the player: code 175 with sub-code 1010
        // becomes 1751010. This happens even when the sub-code has no text, so 1034 shows 1751034
        // with the text for unknown codes.
        if (sub >= kSubCodeFirst && sub <= kSubCodeLast) {
            *number = code * 10000 + sub;
            if (const uint32_t id = UiErrorSubCodeText(sub)) return TextEncodeId(id);
        }
    }
    return UiErrorGetCodeText(code, nullptr);
}

// The text of a kind's special codes; null when the code has none.
EncodedText pKindText(uint32_t kind, uint32_t code, const uint32_t* record, bool* used) {
    // The layout of the record depends on the kind, so the same code reads different words: the
    // string of code 22 is at word 6 for kind 13 and at word 33 for kind 16. A null result sends
    // the caller to the general table.
    switch (kind) {
        case 13:
            if (code == 22) return pWithString(1270, pString(record, 6));
            break;
        case 14:
            switch (code) {
                case kCodeBanStatus:
                    // Here the territory comes from the record; kind 35 below has the account's
                    // territory instead.
                    return pBanStatusText(static_cast<int32_t>(record[59]), record, 53, used);
                case 18:
                    return TextEncodeId(1280);
                case 21:
                    return pWithString(1277, pString(record, 1));
                case 32:
                    return TextEncodeId(1261);
                case kCodeBanDuration:
                    // Word 78 is the duration in minutes and word 79 the reason.
                    return UiErrorBanDurationText(record[78], record[79]);
                case 128:
                    return pWithText(81872, 81862);
                case 224:
                    return TextEncodeId(81871);
                case 225:
                    return pWithText(81873, 81864);
                case 226:
                    return TextEncodeId(82873);
                case 227:
                    return TextEncodeId(89055);
            }
            break;
        case 16:
            if (code == 22) return pWithString(1270, pString(record, 33));
            if (code == 70) return TextEncodeId(1252);
            break;
        case 18:
            if (code == 21) return pWithString(1277, pString(record, 1));
            if (code == 67) return pWithString(1278, pString(record, 1));
            if (code == 68) return TextEncodeId(1269);
            break;
        case 29:
            // One code with two texts: a nonzero word 3 picks 1290.
            if (code == 19) return TextEncodeId(record[3] ? 1290 : 1289);
            if (code == 33) return TextEncodeId(1291);
            break;
        case 35:
            if (code == kCodeBanStatus)
                return pBanStatusText(static_cast<int32_t>(GcGetAccountTerritory()), record, 15,
                                      used);
            break;
        case 37:
            if (code == 25 || code == 29 || code == 31)
                return UiErrorGetCodeStringText(code, pString(record, 1));
            break;
        case 203:
            if (code == 232) return pWithString(88054, pString(record, 1));
            if (code == 235) return pWithString(87738, pString(record, 1));
            if (code == 25 || code == 29 || code == 31)
                return UiErrorGetCodeStringText(code, pString(record, 1));
            break;
    }
    return nullptr;
}

// ---- Boxes -------------------------------------------------------------------------

// Child 0 of a box: a message dialog under the dialog frame skin.
FrameId pCreateDialog(FrameId box, uint32_t style, EncodedText text) {
    const FrameId d = FrCreate(box, style, 0, DlgMsgProc, reinterpret_cast<FrWord>(text), nullptr);
    FrPushHandler(d, UiCtlDlg, 0);
    // The OK label is set here for both users of this function; the confirmation box adds its
    // second button afterwards.
    FrSendMsg(d, DLGMSG_SETBUTTON5, reinterpret_cast<FrWord>(TextEncodeId(TEXT_OK)), 0);
    return d;
}

// A box that gains activation hands it to its dialog (the loss is only heard).
void pActivateDialog(FrameId box, FrWord gained) {
    if (!gained) return;
    // A box without a child has nothing to pass the activation to.
    if (const FrameId d = FrGetChild(box, 0)) FrActivate(d);
}

// Tells the parent and ends the box.
uint32_t pFinish(FrameId box, uint32_t code) {
    // Sent while the box still exists. The callers return the result straight away, because after
    // the destruction the frame must not reach the default handler.
    FrNotifyParent(box, code, 0, 0);
    FrDestroy(box);
    return 0;
}

uint32_t pConfirmBoxProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId box = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // The message word points to the create argument, which is the encoded text itself.
            const auto text = reinterpret_cast<EncodedText>(*reinterpret_cast<const FrWord*>(w));
            const FrameId d = pCreateDialog(box, kConfirmStyle, text);
            FrSendMsg(d, DLGMSG_SETBUTTON2, reinterpret_cast<FrWord>(TextEncodeId(TEXT_CANCEL)), 0);
            break;
        }
        case FR_MSG_ACTIVATE:
            pActivateDialog(box, w);
            break;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n->childId != 0) break;
            // Here OK answers 7 and Cancel 6, whereas the plain message box answers its OK with 6.
            // A parent has to know which box it opened before it reads the code.
            if (n->code == DLGMSG_NOTIFY_BTN5) return pFinish(box, 7);
            if (n->code == DLGMSG_NOTIFY_BTN2) return pFinish(box, 6);
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

uint32_t pAuthBoxProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId box = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // Runs with the hook's procedure, which pFrameCreate has checked to be set. No text is
            // passed, so the caller's text is not shown in this box.
            const FrameId d = FrCreate(box, kAuthStyle, 0, pHooks().authDialog, 0, nullptr);
            FrPushHandler(d, UiCtlDlg, 0);
            break;
        }
        case FR_MSG_ACTIVATE:
            pActivateDialog(box, w);
            break;
        case FR_MSG_CHILD_NOTIFY: {
            // The dialog's "done" means the login was given up: declined.
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n->childId != 0) break;
            // The two codes cross over on the way out: the dialog's 6 leaves as 7 and its 7 as 6.
            if (n->code == 6) return pFinish(box, 7);
            if (n->code == 7) return pFinish(box, 6);
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

FrameId pMsgBox(FrameId parent, uint32_t childId, EncodedText text, uint32_t style) {
    return FrCreate(parent, style, childId, UiErrorMsgBoxProc, reinterpret_cast<FrWord>(text),
                    nullptr);
}

FrameId pFrameCreate(FrameId parent, uint32_t childId, EncodedText text, uint32_t code,
                     uint32_t style) {
    // Without a login dialog in the hooks this code falls through to the numbered message box.
    if (code == kCodeAuth && pHooks().authDialog)
        return FrCreate(parent, kCodeBoxStyle, childId, pAuthBoxProc, 0, nullptr);
    // The confirmation shows its text without the error number.
    if (code == kCodeConfirm)
        return FrCreate(parent, style, childId, pConfirmBoxProc, reinterpret_cast<FrWord>(text),
                        nullptr);
    return pMsgBox(parent, childId, UiErrorNumbered(code, text), style);
}

}  // namespace

uint32_t UiErrorMsgBoxProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId box = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // The text must be an encoded one, since it goes to the dialog unchanged.
            const auto text = reinterpret_cast<EncodedText>(*reinterpret_cast<const FrWord*>(w));
            uint32_t style = kDialogStyle;
            // The box carries its options as style bits of its own and translates them for the
            // dialog. The icon option is negative: a box without the bit gets the icon.
            if (!FrTestStyle(box, UI_ERROR_BOX_NO_ICON)) style |= DLGMSG_STYLE_ICON0;
            if (FrTestStyle(box, UI_ERROR_BOX_WIDE)) style |= DLGMSG_STYLE_WIDE;
            pCreateDialog(box, style, text);
            break;
        }
        case FR_MSG_ACTIVATE:
            pActivateDialog(box, w);
            break;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n->childId != 0) break;
            if (n->code == DLGMSG_NOTIFY_BTN5) return pFinish(box, 6);
            if (n->code == DLGMSG_NOTIFY_LINK) {
                const uintptr_t link = n->word1;
                // Links count from 1 while the table starts at 0, so link 3 opens page 37. Other
                // numbers are ignored, and the box stays open after a link.
                if (link >= 1 && link <= 9) UiUrlOpen(kLinkKeys[link - 1]);
            }
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

// A nonzero a drops the icon and a nonzero b widens the box. The text appears as given, without an
// error number.
FrameId UiErrorMsgBoxCreate(FrameId parent, uint32_t childId, EncodedText text, uint32_t a,
                            uint32_t b) {
    uint32_t style = UI_ERROR_BOX_STYLE;
    if (a) style |= UI_ERROR_BOX_NO_ICON;
    if (b) style |= UI_ERROR_BOX_WIDE;
    return pMsgBox(parent, childId, text, style);
}

FrameId UiErrorDialogCreate(FrameId parent, uint32_t childId, uint32_t kind,
                            const uint32_t* record) {
    uint32_t number = 0;
    const EncodedText text = UiErrorGetText(kind, record, &number);
    // Passes on the number from the text lookup, not record[0], so a game server error shows its
    // combined number, such as 1751010.
    return UiErrorFrameCreate(parent, childId, text, number);
}

FrameId UiErrorCodeDialogCreate(FrameId parent, uint32_t childId, uint32_t code,
                                const char16_t* string) {
    // The style is fixed here, so code 227 does not get the wide box it gets from
    // UiErrorFrameCreate.
    return pFrameCreate(parent, childId, UiErrorGetCodeStringText(code, string), code,
                        kCodeBoxStyle);
}

FrameId UiErrorFrameCreateForCode(FrameId parent, uint32_t childId, uint32_t code) {
    return UiErrorFrameCreate(parent, childId, UiErrorGetCodeText(code, nullptr), code);
}

FrameId UiErrorFrameCreate(FrameId parent, uint32_t childId, EncodedText text, uint32_t code) {
    const uint32_t style =
        code == kCodeWide ? UI_ERROR_BOX_STYLE | UI_ERROR_BOX_WIDE : UI_ERROR_BOX_STYLE;
    return pFrameCreate(parent, childId, text, code, style);
}

EncodedText UiErrorNumbered(uint32_t code, EncodedText text) {
    char16_t number[16];
    // Padded to three digits, so 7 reads 007, and longer numbers appear in full. The largest has
    // 10 digits, which fits in 16 characters with the terminator.
    StrPrintfW(number, 16, u"%03u", code);
    return TextEncodeFmt(kTextNumbered, TEXT_PARAM_TEXT1, text, TEXT_PARAM_STR2, number,
                         TEXT_PARAM_END);
}

EncodedText UiErrorGetCodeText(uint32_t code, uint32_t* word) {
    if (word) *word = 0;
    if (code == 128) return pWithText(81872, 81862);
    if (code == 167) return pWithText(31413, 31412);
    return TextEncodeId(pFind(kCodeTexts, std::size(kCodeTexts), code, kTextUnknown));
}

EncodedText UiErrorGetCodeStringText(uint32_t code, const char16_t* string) {
    // Only these three codes have a place for the string; for the others it is ignored.
    switch (code) {
        case 25:
            return pWithString(1273, string);
        case 29:
            return pWithString(1274, string);
        case 31:
            return pWithString(1275, string);
    }
    return UiErrorGetCodeText(code, nullptr);
}

EncodedText UiErrorGetText(uint32_t kind, const uint32_t* record, uint32_t* number) {
    ASSERTMSG(number != nullptr, "UiError: no place for the error number");
    // The record comes without a length, so it must really belong to the kind: words as far as 79
    // are read from it.
    ASSERTMSG(record != nullptr, "UiError: no result record");
    const uint32_t code = record[0];
    *number = code;
    bool used = false;
    EncodedText text = nullptr;
    // These three kinds carry sub-codes and may replace the number; the others leave it equal to
    // the code.
    if (kind == 55 || kind == 59 || kind == 60)
        text = pGameServerText(code, record, number);
    else
        text = pKindText(kind, code, record, &used);
    if (!text) text = UiErrorGetCodeText(code, nullptr);
    uint32_t word = kNoWord;
    // A kind without a row keeps kNoWord, and then only code 7 can still add an address.
    for (const KindAddress& k : kAddressWords)
        if (k.kind == kind) word = k.word;
    // The used flag keeps the address from being repeated after a ban status text that already
    // names it.
    return pAddAddresses(text, code, record, word, used);
}

EncodedText UiErrorBanDurationText(uint32_t minutes, uint32_t reason) {
    if (minutes == 0) return TextEncodeId(kTextBanNoDuration);
    // Whole hours, counting a started hour (computed wide: no wrap near 2^32).
    const uint64_t hours = (static_cast<uint64_t>(minutes) + 59) / 60;
    // A started hour counts, so 61 minutes make 2 hours. The year texts begin at 525,541 minutes,
    // which round up to 8760 hours; 525,540 still make 8759. They carry no number, unlike the hour
    // texts.
    if (hours >= kHoursPerYear)
        return TextEncodeId(
            pFind(kBanYearTexts, std::size(kBanYearTexts), reason, kBanYearDefault));
    const uint32_t id = pFind(kBanHourTexts, std::size(kBanHourTexts), reason, kBanHourDefault);
    // Fits, as the hours are below 8760 from here on.
    const uint32_t h = static_cast<uint32_t>(hours);
    if (reason == kBanReasonExtra)
        return TextEncodeFmt(id, TEXT_PARAM_NUM1, h, TEXT_PARAM_TEXT1, TextEncodeId(81877),
                             TEXT_PARAM_END);
    return TextEncodeFmt(id, TEXT_PARAM_NUM1, h, TEXT_PARAM_END);
}

uint32_t UiErrorSubCodeText(uint32_t subCode) {
    // The texts of a run rise with the sub-code: 1010 lies in the run from 1009 with text 39388,
    // so it gives 39389. A result of 0 means no run holds it.
    for (const SubCodeRun& r : kSubCodes)
        if (subCode >= r.first && subCode <= r.last) return r.text + (subCode - r.first);
    return 0;
}
