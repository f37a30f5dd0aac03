/*
 * Works out where one child frame goes inside a free rectangle, then shrinks that rectangle for
 * the next child. pPlace does the arithmetic without moving the frame or changing the rectangle,
 * and pConsume and pOutputs apply its result. Placing and measuring share these steps, so the same
 * calls in the same order see the same free rectangles in both passes.
 */
#include "Engine/frame/Margins.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"

namespace {

struct Placed {
    float x, y, w, h;
    bool filledW, filledH;
};

Placed pPlace(FrameId frame, uint32_t f, FrameRect* r, const MarginsConstraint* cIn) {
    ASSERTMSG(frame != 0, "Margins: no frame");
    ASSERTMSG(r != nullptr, "Margins: no rectangle");
    ASSERTMSG(r->left <= r->right && r->bottom <= r->top, "Margins: inverted rectangle");
    // Works on a copy; without a constraint all flags are 0 and the measured size counts.
    MarginsConstraint c = cIn ? *cIn : MarginsConstraint{};
    ASSERTMSG(c.flags < 64, "Margins: constraint flags");
    float rw = r->right - r->left, rh = r->top - r->bottom;
    bool fixW = (f & MARGINS_FILL_WIDTH) || (c.flags & MARGINS_FIXED_WIDTH);
    bool fixH = (f & MARGINS_FILL_HEIGHT) || (c.flags & MARGINS_FIXED_HEIGHT);
    FrSize m{0, 0};
    // Measuring is skipped when neither dimension depends on it. If one does, the frame is offered
    // the fixed size or the free size for each.
    if (!(fixW && fixH)) {
        FrSize offered{(c.flags & MARGINS_FIXED_WIDTH) ? c.width : rw,
                       (c.flags & MARGINS_FIXED_HEIGHT) ? c.height : rh};
        m = FrMeasure(frame, offered);
    }
    float w, h;
    // The first matching rule wins: fill, fixed, maximum, minimum, measured. A maximum of 100
    // turns a measured 140 into 100 and leaves 60 alone; with both maximum and minimum set only
    // the maximum applies.
    if (f & MARGINS_FILL_WIDTH)
        w = rw;
    else if (c.flags & MARGINS_FIXED_WIDTH)
        w = c.width;
    else if (c.flags & MARGINS_MAX_WIDTH)
        w = std::fmin(c.width, m.width);
    else if (c.flags & MARGINS_MIN_WIDTH)
        w = std::fmax(c.width, m.width);
    else
        w = m.width;
    if (f & MARGINS_FILL_HEIGHT)
        h = rh;
    else if (c.flags & MARGINS_FIXED_HEIGHT)
        h = c.height;
    else if (c.flags & MARGINS_MAX_HEIGHT)
        h = std::fmin(c.height, m.height);
    else if (c.flags & MARGINS_MIN_HEIGHT)
        h = std::fmax(c.height, m.height);
    else
        h = m.height;
    float x, y;
    // Left wins over right, and right over centre. In a free span of 0 to 200 a width of 50 gives
    // x 0, 150 or 75.
    if (f & (MARGINS_LEFT | MARGINS_FILL_WIDTH))
        x = r->left;
    else if (f & MARGINS_RIGHT)
        x = r->right - w;
    else {
        ASSERTMSG(f & MARGINS_CENTRE, "No horizontal placement flags were specified.");
        x = r->left + (rw - w) / 2;
    }
    if (f & (MARGINS_BOTTOM | MARGINS_FILL_HEIGHT))
        y = r->bottom;
    else if (f & MARGINS_TOP)
        y = r->top - h;
    else {
        ASSERTMSG(f & MARGINS_CENTRE, "No vertical placement flags were specified.");
        y = r->bottom + (rh - h) / 2;
    }
    return Placed{x, y, w, h, (f & MARGINS_FILL_WIDTH) != 0, (f & MARGINS_FILL_HEIGHT) != 0};
}

void pConsume(uint32_t f, FrameRect* r, const Placed& p) {
    if (f & MARGINS_CONSUME_WIDTH) {
        if (p.filledW) {
            // A filled child leaves no width over; the rectangle collapses to its middle, which
            // keeps it from being inverted for the next call.
            float mid = (r->left + r->right) / 2;
            r->left = r->right = mid;
        } else {
            // Consuming without filling needs a side flag, as MarginsInset asserts one; a child
            // that is only centred cannot consume.
            MarginsInset(f & (MARGINS_LEFT | MARGINS_RIGHT), r, p.w);
        }
    }
    if (f & MARGINS_CONSUME_HEIGHT) {
        if (p.filledH) {
            float mid = (r->bottom + r->top) / 2;
            r->bottom = r->top = mid;
        } else {
            MarginsInset(f & (MARGINS_BOTTOM | MARGINS_TOP), r, p.h);
        }
    }
}

void pOutputs(MarginsConstraint* c, const Placed& p) {
    if (!c) return;
    c->x = p.x;
    c->y = p.y;
    c->outWidth = p.w;
    c->outHeight = p.h;
}

}  // namespace

void MarginsPlace(FrameId frame, uint32_t flags, FrameRect* rect, MarginsConstraint* constraint) {
    Placed p = pPlace(frame, flags, rect, constraint);
    FrSetPosition(frame, FrPoint{p.x, p.y}, FrSize{p.w, p.h});
    pConsume(flags, rect, p);
    pOutputs(constraint, p);
}

void MarginsMeasure(FrameId frame, uint32_t flags, FrameRect* rect, FrSize* extent,
                    MarginsConstraint* constraint) {
    ASSERTMSG(extent != nullptr, "Margins: no extent");
    Placed p = pPlace(frame, flags, rect, constraint);
    pConsume(flags, rect, p);
    // Consumed sizes add up, others take the largest. Rows of 80 by 20 and 120 by 30 that consume
    // height turn a zero extent into 120 by 50. The extent is never reset here, so the caller
    // starts it off.
    if (flags & MARGINS_CONSUME_WIDTH)
        extent->width += p.w;
    else
        extent->width = std::fmax(extent->width, p.w);
    if (flags & MARGINS_CONSUME_HEIGHT)
        extent->height += p.h;
    else
        extent->height = std::fmax(extent->height, p.h);
    pOutputs(constraint, p);
}

void MarginsInset(uint32_t sides, FrameRect* r, float amount) {
    ASSERTMSG(r != nullptr, "Margins: no rectangle");
    ASSERTMSG(sides & (MARGINS_BOTTOM | MARGINS_LEFT | MARGINS_RIGHT | MARGINS_TOP),
              "Margins: no side to inset");
    // Each edge stops at the opposite one, as it stands by then. Insetting 0 to 100 by 60 at
    // bottom and top moves the bottom to 60, then the top to 60 and not 40.
    if (sides & MARGINS_BOTTOM) r->bottom = std::fmin(r->bottom + amount, r->top);
    if (sides & MARGINS_LEFT) r->left = std::fmin(r->left + amount, r->right);
    if (sides & MARGINS_RIGHT) r->right = std::fmax(r->right - amount, r->left);
    if (sides & MARGINS_TOP) r->top = std::fmax(r->top - amount, r->bottom);
}

void MarginsInsetAccumulate(uint32_t sides, FrameRect* r, float amount, FrSize* extent) {
    ASSERTMSG(r != nullptr, "Margins: no rectangle");
    ASSERTMSG(extent != nullptr, "Margins: no extent");
    FrameRect old = *r;
    MarginsInset(sides, r, amount);
    // Adds what was really taken after clamping: insetting the top by 16 in a rectangle 10 high
    // adds 10.
    extent->width += (old.right - r->right) + (r->left - old.left);
    extent->height += (old.top - r->top) + (r->bottom - old.bottom);
}
