#include "LwChar_win.h"

namespace {

void pSend(CTsMsgServer& server, const CTsCharSheet::Msgs& messages) {
    for (const std::vector<uint8_t>& m : messages)
        server.SendPacked(m.data(), static_cast<uint32_t>(m.size()));
}

// The sheet's refusals since the last call, as log lines.
void pLogProblems(CTsCharSheet& sheet, const LwCharLog& log) {
    for (const std::string& p : sheet.problems)
        if (log) log("character sheet: refused: " + p);
    sheet.problems.clear();
}

}  // namespace

CTsCharSheet& CLwChars::Sheet(const TsCharacter& character) {
    auto it = m_sheets.find(character.name);
    if (it != m_sheets.end()) return it->second;
    // The summary's appearance word (bytes 8-11, profession in bits 20-23)
    // and level (bits 4-8 of bytes 28-31).
    uint32_t primary = 2, level = 20;
    if (character.data.size() >= 32) {
        primary = TsWord(character.data, 8) >> 20 & 0xF;
        level = TsWord(character.data, 28) >> 4 & 0x1F;
    }
    if (primary < 1 || primary > 10) primary = 1;
    if (level < 1) level = 1;
    return m_sheets.try_emplace(character.name, character.name, primary, level).first->second;
}

void LwCharEnter(LwCharLink& link, CTsMsgServer& server, uint32_t agentId, uint32_t nowMs) {
    if (!link.sheet) return;
    link.answered = server.received.size();
    pSend(server, link.sheet->Enter(agentId, nowMs));
}

void LwCharServe(LwCharLink& link, CTsMsgServer& server, uint32_t nowMs, const LwCharLog& log) {
    if (!link.sheet) return;
    for (; link.answered < server.received.size(); ++link.answered)
        pSend(server, link.sheet->Answer(server.received[link.answered], nowMs));
    pLogProblems(*link.sheet, log);
}

void LwCharTick(LwCharLink& link, CTsMsgServer& server, uint32_t nowMs, const LwCharLog& log) {
    if (!link.sheet) return;
    pSend(server, link.sheet->Tick(nowMs));
    pLogProblems(*link.sheet, log);
}
