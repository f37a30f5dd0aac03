// Feeds arbitrary UTF-16 text to the template code decoders, as a code pasted
// in chat by a peer. A text is a code of at most one kind; a decoded template
// encodes again, and that code decodes to the same template.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "client/game/AcctTemplate.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024) return 0;
    std::vector<char16_t> text(size / 2 + 1, 0);
    std::memcpy(text.data(), data, size / 2 * 2);
    uint32_t skills[ACCT_SKILL_TEMPLATE_WORDS] = {}, equip[ACCT_EQUIP_TEMPLATE_WORDS] = {};
    uint32_t status = 3;
    const uint32_t isSkills = AcctTemplateDecodeSkills(text.data(), skills, &status);
    pCheck(status == (isSkills ? 3u : 0u));
    status = 3;
    const uint32_t isEquip = AcctTemplateDecodeEquip(text.data(), equip, &status);
    pCheck(!(isSkills && isEquip));
    const uint32_t type = AcctTemplateCodeGetType(text.data());
    pCheck(type == (isSkills  ? ACCT_TEMPLATE_SKILLS
                    : isEquip ? ACCT_TEMPLATE_EQUIP
                              : ACCT_TEMPLATE_NONE));
    Array<char16_t> code;
    if (isSkills) {
        pCheck(AcctTemplateEncodeSkills(skills, &code) == 1);
        uint32_t again[ACCT_SKILL_TEMPLATE_WORDS] = {};
        pCheck(AcctTemplateDecodeSkills(code.Data(), again, &status) == 1);
        pCheck(std::memcmp(again, skills, sizeof(skills)) == 0);
    }
    if (isEquip) {
        pCheck(AcctTemplateEncodeEquip(equip, &code) == 1);
        uint32_t again[ACCT_EQUIP_TEMPLATE_WORDS] = {};
        pCheck(AcctTemplateDecodeEquip(code.Data(), again, &status) == 1);
        pCheck(std::memcmp(again, equip, sizeof(equip)) == 0);
    }
    return 0;
}
