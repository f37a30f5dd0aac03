// Intrusive list operations that are not inlined.
#include "Base/rtl/List.h"

#include "Base/rtl/Mem.h"

ListBase::ListBase(ListBase&& other) noexcept : linkOffset(other.linkOffset) {
    if (other.Empty()) {
        if (linkOffset == LIST_OFFSET_UNSET)
            ListLinkInit(&terminator);
        else
            ListTerminatorInit(&terminator, linkOffset);
        return;
    }
    terminator.next = other.terminator.next;
    terminator.prevLink = other.terminator.prevLink;
    LinkOf(terminator.next)->prevLink = &terminator;
    terminator.prevLink->next = TerminatorElement() | 1u;
    ListTerminatorInit(&other.terminator, other.linkOffset);
}

void ListBase::SetLinkOffset(uint32_t offset) {
    ASSERTMSG(Empty(), "The list is not empty");
    linkOffset = offset;
    ListTerminatorInit(&terminator, offset);
}

void ListBase::LinkNode(uintptr_t element, uint32_t mode, uintptr_t anchor) {
    ASSERTMSG(element != anchor, "The element is its own anchor");
    ASSERTMSG(linkOffset != LIST_OFFSET_UNSET, "The list has no link offset");
    ASSERTMSG(mode == LIST_LINK_AFTER || mode == LIST_LINK_BEFORE, "Bad link mode");
    ListLinkRaw* link = LinkOf(element);
    ListLinkRaw* anchorLink = anchor ? LinkOf(anchor) : &terminator;
    // The element leaves wherever it is first, so that an anchor that is the
    // element's neighbour is read after the unlinking.
    ListLinkUnlink(link);
    ListLinkRaw* before = anchorLink;
    if (mode == LIST_LINK_AFTER) {
        before = ListLinkNextLink(anchorLink, linkOffset);
    } else if (anchor) {
        ASSERTMSG(ListLinkGetOffset(anchorLink) == linkOffset, "The link belongs to another list");
    }
    ListLinkBefore(link, element, before);
}

void ListBase::UnlinkAll() {
    while (!Empty()) {
        ListLinkRaw* last = terminator.prevLink;
        ListLinkRemove(last);
        ListTerminatorInit(last, linkOffset);
    }
}

void ListBase::ListDtor() {
    if (!Empty()) UnlinkAll();
}

void ListBase::Splice(ListBase& source, uintptr_t first, uintptr_t last, uint32_t mode,
                      uintptr_t anchor) {
    ASSERTMSG(linkOffset != LIST_OFFSET_UNSET, "The list has no link offset");
    ASSERTMSG(linkOffset == source.linkOffset, "The lists have different link offsets");
    ASSERTMSG(this != &source, "A list cannot splice from itself");
    ListLinkRaw* firstLink = first ? source.LinkOf(first) : &source.terminator;
    ListLinkRaw* lastLink = last ? source.LinkOf(last) : &source.terminator;
    // The run: from the element after first to the element before last.
    ListLinkRaw* runStart = reinterpret_cast<ListLinkRaw*>(ListUntag(firstLink->next) + linkOffset);
    if (runStart == lastLink) return;  // nothing lies between the bounds
    uintptr_t startElement = ListUntag(firstLink->next);
    ListLinkRaw* runEnd = lastLink->prevLink;
    ASSERTMSG(mode == LIST_LINK_AFTER || mode == LIST_LINK_BEFORE, "Bad link mode");
    // Cut the run out of the source.
    firstLink->next = runEnd->next;  // last's element (tagged when the terminator)
    lastLink->prevLink = firstLink;
    // Insert it before `before` in this list.
    ListLinkRaw* anchorLink = anchor ? LinkOf(anchor) : &terminator;
    ListLinkRaw* before =
        mode == LIST_LINK_AFTER
            ? reinterpret_cast<ListLinkRaw*>(ListUntag(anchorLink->next) + linkOffset)
            : anchorLink;
    ListLinkRaw* prev = before->prevLink;
    runStart->prevLink = prev;
    runEnd->next = prev->next;
    prev->next = startElement;
    before->prevLink = runEnd;
}

uint32_t ListBase::CountElements() const {
    uint32_t n = 0;
    for (uintptr_t e = terminator.next; !LowBitTest(e); e = LinkOf(e)->next) ++n;
    return n;
}

void ListDestroy(ListBase* list, uint32_t flags) {
    list->ListDtor();
    if (flags & 1u) {
        list->~ListBase();
        MemFree(list);
    }
}

void ListHeadsDestroy(ListBase* heads, uint32_t n) {
    for (uint32_t i = n; i > 0; --i) heads[i - 1].ListDtor();
}

// In the 32-bit product a link is two words and a list head three.
static_assert(sizeof(void*) != 4 || (sizeof(ListLinkRaw) == 8 && sizeof(ListBase) == 12),
              "List layout");
