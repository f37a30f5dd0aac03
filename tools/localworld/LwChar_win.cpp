/*
 * Ties character sheets to the world: CLwChars keeps one sheet per character name, and
 * CLwCharService passes entering, requests and ticks to its sheet. Each of these events hands the
 * sheet the current GetTickCount value and ends in pSend, which packs the returned messages, sends
 * them with a log text and reports what the sheet refused. The helpers in the unnamed namespace
 * build that log text and pick out the request codes.
 */
#include "LwChar_win.h"

#include <windows.h>

#include <algorithm>

namespace {

// The names of the character messages, for the log.
const char* pName(uint32_t code) {
    // Indexed by code minus 0x220, so the order must follow the message codes: 0x222 is "level",
    // and the last entry is 0x23f. Codes outside the table are logged as "message".
    static const char* const kNames[] = {"vital",
                                         "points",
                                         "level",
                                         "professions",
                                         "secondaries",
                                         "attribute",
                                         "attribute points",
                                         "attribute answer",
                                         "attribute removed",
                                         "skill learned",
                                         "skill removed",
                                         "skills reset",
                                         "bar slot",
                                         "recharge",
                                         "adrenaline",
                                         "slot disabled",
                                         "skill casting",
                                         "skill active",
                                         "effect added",
                                         "effect ended",
                                         "upkeep added",
                                         "upkeep ended",
                                         "morale",
                                         "counter",
                                         "title",
                                         "title progress",
                                         "faction maximum",
                                         "notice",
                                         "notices cleared",
                                         "sealed seed",
                                         "skill place",
                                         "capture ended"};
    return code >= 0x220 && code - 0x220 < std::size(kNames) ? kNames[code - 0x220] : "message";
}

std::string pHex(uint32_t v) {
    char s[16];
    snprintf(s, sizeof(s), "0x%x", v);
    return s;
}

// The words after the code, for the log.
std::string pWords(const std::vector<uint8_t>& m) {
    std::string out;
    // Starts past the code, which is logged separately. Words 5 and 7 give " 5, 7"; trailing bytes
    // that do not fill a word are left out.
    for (size_t at = 4; at + 4 <= m.size(); at += 4) {
        out += at == 4 ? " " : ", ";
        out += std::to_string(TsWord(m, at));
    }
    return out;
}

// The requests the sheet answers.
bool pSheetRequest(uint32_t code) {
    // A code missing here never reaches the sheet, so a new request has to be added to this list
    // as well as to the sheet.
    static const uint32_t kCodes[] = {14, 16, 0x2e, 0x30, 0x4d, 0x62, 0x64, 0x65, 72};
    return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

}  // namespace

CTsCharSheet& CLwChars::Sheet(const TsCharacter& character) {
    auto it = m_sheets.find(character.name);
    // An existing sheet is returned as it stands; a later summary with another profession or level
    // does not change it.
    if (it != m_sheets.end()) return it->second;
    // The summary's appearance word (bytes 8-11, profession in bits 20-23)
    // and level (bits 4-8 of bytes 28-31).
    uint32_t primary = 2, level = 20;
    if (character.data.size() >= 32) {
        // The shift binds tighter than the mask: 0x00300000 gives profession 3, and a level word
        // of 0x140 gives 20.
        primary = TsWord(character.data, 8) >> 20 & 0xF;
        level = TsWord(character.data, 28) >> 4 & 0x1F;
    }
    // Four bits can also hold 0 or 11 to 15, which become 1; the default of 2 applies only when
    // the summary is too short.
    if (primary < 1 || primary > 10) primary = 1;
    if (level < 1) level = 1;
    return m_sheets.try_emplace(character.name, character.name, primary, level).first->second;
}

void CLwCharService::pSend(CTsWorld& world, const CTsCharSheet::Msgs& messages) {
    for (const std::vector<uint8_t>& m : messages) {
        // Without a full code word there is nothing to send, and the size minus 4 below would
        // wrap.
        if (m.size() < 4) continue;
        const uint32_t code = TsWord(m, 0);
        TsPack p(code);
        p.Fixed(m.data() + 4, static_cast<uint32_t>(m.size() - 4));
        world.Send(p, pHex(code) + " " + pName(code) + pWords(m));
    }
    // The sheet has already run when pSend is called, so refusals from this event are logged with
    // it, then cleared so the next event does not repeat them.
    for (const std::string& why : m_sheet->problems) world.Log("game:    refused: " + why);
    m_sheet->problems.clear();
}

void CLwCharService::OnEnter(CTsWorld& world) {
    pSend(world, m_sheet->Enter(world.Controlled(), GetTickCount()));
}

bool CLwCharService::OnRequest(CTsWorld& world, uint32_t code,
                               const std::vector<uint8_t>& message) {
    // False means the request was not taken. A listed code returns true even when the sheet
    // answers with no messages.
    if (!pSheetRequest(code)) return false;
    world.Log("game: <- " + std::to_string(code) + pWords(message));
    pSend(world, m_sheet->Answer(message, GetTickCount()));
    return true;
}

// The tick's own argument is ignored, keeping the sheet on the same clock as entering and
// requests.
void CLwCharService::OnTick(CTsWorld& world, uint32_t) {
    pSend(world, m_sheet->Tick(GetTickCount()));
}
