// Feeds arbitrary decoded chat lines (as peers may write them: markup,
// forged quotes, unclosed brackets, long names, codes of any kind) to the
// chat line rewrite on every channel. Each "<quote=N>" the rewrite writes is
// followed by at least N characters, template links are numbered from 2 on,
// each link's code is a template code and its name is what the markup shows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzNoThreads.h"
#include "Products/Zv/Chat/GmChatLog.h"
#include "client/game/AcctTemplate.h"
#include "client/game/CtFilter.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

std::u16string pLabel(uint32_t type, void*) { return type ? u"Gear" : u"Skills"; }

// Walks the quotes the rewrite wrote after the sender part.
void pCheckQuotes(const std::u16string& out, size_t from) {
    const std::u16string tag = u"<quote=";
    for (size_t at = out.find(tag, from); at != std::u16string::npos; at = out.find(tag, at + 1)) {
        size_t p = at + tag.size();
        uint64_t n = 0;
        while (p < out.size() && out[p] >= u'0' && out[p] <= u'9') n = n * 10 + (out[p++] - u'0');
        pCheck(p < out.size() && out[p] == u'>');
        pCheck(p + 1 + n <= out.size());
        at = p + n;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 4096) return 0;
    const uint32_t channel = data[0] % 15, level = data[1] & 1;
    std::u16string body((size - 2) / 2, u'\0');
    std::memcpy(body.data(), data + 2, body.size() * 2);
    for (char16_t& c : body)
        if (c == 0) c = u' ';
    const char16_t* words[] = {u"quote", u"bad"};
    CtFilterSetWords(words, 2);
    const std::u16string head = u"<a=1>Peer</a>: ";
    const std::u16string in = head + u"<quote>" + body;
    std::vector<ChatTemplateLink> links;
    const GmChatRewriteArgs args{channel, 0xFFE0E0E0u, level, pLabel, nullptr};
    const std::u16string out = GmChatLineRewrite(in, args, &links);
    pCheck(out.compare(0, head.size(), head) == 0);
    pCheckQuotes(out, head.size());
    for (size_t i = 0; i < links.size(); ++i) {
        pCheck(links[i].linkId == 2 + i);
        pCheck(links[i].type == AcctTemplateCodeGetType(links[i].code.c_str()));
        pCheck(links[i].type < ACCT_TEMPLATE_NONE);
        pCheck(!links[i].name.empty());
        pCheck(out.find(links[i].name) != std::u16string::npos);
    }
    pCheck(links.empty() || (channel != 3 && channel != 12));
    CtFilterShutdown();
    return 0;
}
