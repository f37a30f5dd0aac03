#pragma once
// Multi-line rich text: an EncodedText decoded through the text store and laid
// out as wrapped text with inline markup (CtlTextMlParse.h): <br>, <brx>, <p>,
// <b>, <u>, <s>, <c=colour>, <font=index>, <indent>, <li>, <quote=n> and
// <a=id> links. Every line piece of a link becomes a text button child (child
// id 2, the link id as user data); clicking one notifies the parent with code
// 7 and the link id. Colours are "#RRGGBB", "@Name" (named colours), "$Style"
// (a text style's index), "0x..." or decimal.
//
//   FrameId t = FrCreate(window, 0, 4, CtlTextMlProc, 0, nullptr);
//   CtlTextMlSetText(t, text);   // "Open <a=7>the map</a> now."

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    CTLTEXTML_STYLE_ONELINE = 2048,   // every text run on a single line
    CTLTEXTML_STYLE_LINKLIST = 4096,  // links go to the parent (code 6), not shown
};

enum : uint32_t {
    CTLTEXTML_REDECODE = 64,
    CTLTEXTML_GETLINKTEXT = 65,
    CTLTEXTML_GETTEXT = 66,
    CTLTEXTML_GETENCODED = 67,
    CTLTEXTML_SETLINKCOLOR = 68,
    CTLTEXTML_SETLINKSTYLE = 69,
    CTLTEXTML_SETHOVERCOLOR = 70,
    CTLTEXTML_SETTEXTCOLOR = 71,
    CTLTEXTML_SETNOTIFY = 72,
    CTLTEXTML_SETRUNFLAGS = 73,
    CTLTEXTML_SETTEXT = 75,
    CTLTEXTML_SETTEXTIMAGES = 76,
    CTLTEXTML_GETTEXTCOLOR = 77,  // returns the text colour (0xAARRGGBB)
};

enum : uint32_t {
    CTLTEXTML_NOTIFY_LINKS = 6,    // CtlTextMlLinks*
    CTLTEXTML_NOTIFY_LINK = 7,     // link id
    CTLTEXTML_NOTIFY_DECODED = 8,  // Array<char16_t>* copy of the decoded string
    CTLTEXTML_NOTIFY_READY = 9,    // caller word of the decoding
};

// wparam of CTLTEXTML_GETLINKTEXT; lparam is the char16_t buffer.
struct CtlTextMlLinkTextMsg {
    uint32_t linkId;
    uint32_t size;
};

// wparam of CTLTEXTML_SETTEXTIMAGES: the text and the image files that
// <img=index> tags show.
struct CtlTextMlImagesMsg {
    EncodedText text;
    uint32_t count;
    const char16_t* const* names;
};

struct CtlTextMlLink {
    uint32_t linkId;
    Array<char16_t> text;  // with its 0
};
// Word of notification 6.
struct CtlTextMlLinks {
    uint32_t count;
    const CtlTextMlLink* links;
};

uint32_t CtlTextMlProc(FrameMsg* msg, FrWord wparam, FrWord lparam);

void CtlTextMlSetText(FrameId frame, EncodedText text);
// The decoded string (a single 0 while decoding) into out.
void CtlTextMlMsg66(FrameId frame, Array<char16_t>* out);
// Message 64 goes through CtlSend64 (CtlBtn.h).

// Sets the list bullet that every <li> of every rich text control shows, or
// clears it (name null): an image file drawn size large (view position and
// size in the file's texels, as fractions of the texture) with its right
// edge half a line left of the item's text, moved by offset (x right, y down).
void CtlTextMlSetBullet(const char16_t* name, const float size[2], const float viewPos[2],
                        const float viewSize[2], const float offset[2]);
