#pragma once
// Intrusive doubly linked list List<T>.
//
// Each element embeds a ListLink<T> at a fixed offset; the list head holds
// that offset and a terminator link that closes the ring. A link is
// {prevLink: address of the previous link, next: address of the next
// element}; on the last element (and on an unlinked link) next carries the
// end tag in bit 0 and names the terminator seen as an element (terminator
// address minus the offset). The list never owns its elements.
//
//   struct Foo { int id; ListLink<Foo> link; };
//   List<Foo> list(offsetof(Foo, link));       // or SetLinkOffset later
//   list.InsertTail(&foo);
//   for (Foo* f = list.Head(); f; f = list.Next(f)) ...
//   for (Foo* f : list) ...                    // no unlinking inside this form
//
// A ListLink unlinks itself when destroyed, and a List unlinks its elements
// when destroyed. Copying a link makes a fresh unlinked link.
//
// The operations: ListInit (List()), ListSetLinkOffset (SetLinkOffset),
// ListLinkNode (Link(element, mode, anchor), InsertHead/InsertTail/
// InsertAfter/InsertBefore), ListLinkBefore, ListLinkRemove, ListNext (Next),
// ListLinkGetNext, ListLinkGetOffset, ListLinkAdvance, ListLinkNextLink,
// ListTag, ListUntag, LowBitTest, ListUnlinkAll (UnlinkAll), ListDtor
// (~List), ListDestroy, ListHeadsDestroy, ListLinkInitPair,
// ListDualLinkUnlink, ListSplice (Splice).

#include <cstddef>
#include <cstdint>

#include "Base/rtl/EdAssert.h"

// Fatal check naming the list header and line.
#define ZV_LIST_CHECK(expr, line) ASSERT_AT(expr, #expr, "rtl/List", line)

constexpr uint32_t LIST_OFFSET_UNSET = 0xddddddddu;

// Modes of ListLinkNode and ListSplice.
enum : uint32_t {
    LIST_LINK_AFTER = 1,   // after the anchor; null anchor: at the head
    LIST_LINK_BEFORE = 2,  // before the anchor; null anchor: at the tail
};

// ---- Tagged link words -----------------------------------------------------------

inline bool LowBitTest(uintptr_t word) { return (word & 1u) != 0; }
inline uintptr_t ListUntag(uintptr_t word) { return word & ~static_cast<uintptr_t>(1); }
inline uintptr_t ListTag(uintptr_t word) {
    ZV_LIST_CHECK((word & 1u) == 0, 233);
    return word | 1u;
}

// The untyped link: what every operation works on.
struct ListLinkRaw {
    ListLinkRaw* prevLink;
    uintptr_t next;  // address of the next element; bit 0 = end tag
};

// ---- Link primitives (untyped) -----------------------------------------------------

// ListLinkInit / ListLinkConstruct: standalone unlinked link (offset unknown).
inline void ListLinkInit(ListLinkRaw* link) {
    link->prevLink = link;
    link->next = reinterpret_cast<uintptr_t>(link) | 1u;
}

// ListTerminatorInit: unlinked link for a known offset.
inline void ListTerminatorInit(ListLinkRaw* link, uint32_t offset) {
    link->prevLink = link;
    link->next = (reinterpret_cast<uintptr_t>(link) - offset) | 1u;
}

// ListLinkInitPair: two standalone links at words 1-2 and 3-4 of an object.
inline void ListLinkInitPair(ListLinkRaw* first, ListLinkRaw* second) {
    ListLinkInit(first);
    ListLinkInit(second);
}

// ListLinkGetNext: a link's next with the tag cleared.
inline uintptr_t ListLinkGetNext(const ListLinkRaw* link) { return ListUntag(link->next); }

// ListLinkGetOffset: the link's offset derived from the ring.
inline uint32_t ListLinkGetOffset(const ListLinkRaw* link) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(link) -
                                 ListUntag(link->prevLink->next));
}

// ListLinkAdvance: link of the element after this link's element.
inline ListLinkRaw* ListLinkAdvance(const ListLinkRaw* link) {
    uint32_t offset = ListLinkGetOffset(link);
    return reinterpret_cast<ListLinkRaw*>(ListUntag(link->next) + offset);
}

// ListLinkNextLink: ListLinkAdvance after checking the derived offset.
inline ListLinkRaw* ListLinkNextLink(const ListLinkRaw* link, uint32_t offset) {
    ZV_LIST_CHECK(ListLinkGetOffset(link) == offset, 216);
    return reinterpret_cast<ListLinkRaw*>(ListUntag(link->next) + offset);
}

// ListLinkRemove: joins the link's neighbours; the link's own words stay.
inline void ListLinkRemove(ListLinkRaw* link) {
    uint32_t offset = ListLinkGetOffset(link);
    auto* nextLink = reinterpret_cast<ListLinkRaw*>(ListUntag(link->next) + offset);
    nextLink->prevLink = link->prevLink;
    link->prevLink->next = link->next;
}

// Takes the link out of its list and leaves it unlinked for its offset.
// Harmless on an unlinked link.
inline void ListLinkUnlink(ListLinkRaw* link) {
    if (link->prevLink == link) return;
    uintptr_t element = ListUntag(link->prevLink->next);
    ListLinkRemove(link);
    link->prevLink = link;
    link->next = element | 1u;
}

inline bool ListLinkIsLinked(const ListLinkRaw* link) { return link->prevLink != link; }

// ListLinkBefore: unlinks link (of element) and inserts it before anchorLink
// (at the tail of a list when anchorLink is its terminator).
inline void ListLinkBefore(ListLinkRaw* link, uintptr_t element, ListLinkRaw* anchorLink) {
    ZV_LIST_CHECK((reinterpret_cast<uintptr_t>(link) & 3u) == 0, 160);
    ListLinkUnlink(link);
    ListLinkRaw* prev = anchorLink->prevLink;
    link->prevLink = prev;
    link->next = prev->next;  // anchorLink's element, tagged when it is a terminator
    prev->next = element;
    anchorLink->prevLink = link;
}

// ListDualLinkUnlink: an object with links at words 1-2 and 3-4 (a hash
// element): the second link first, then the first.
inline void ListDualLinkUnlink(ListLinkRaw* first, ListLinkRaw* second) {
    ListLinkUnlink(second);
    ListLinkUnlink(first);
}

// ---- Typed link ----------------------------------------------------------------------

template <class T>
struct ListLink : ListLinkRaw {
    ListLink() { ListLinkInit(this); }
    ListLink(const ListLink&) { ListLinkInit(this); }
    ListLink& operator=(const ListLink&) { return *this; }  // keeps its own place
    ~ListLink() { ListLinkUnlink(this); }

    bool IsLinked() const { return ListLinkIsLinked(this); }
    void Unlink() { ListLinkUnlink(this); }
};

// ---- The untyped list head --------------------------------------------------------

struct ListBase {
    uint32_t linkOffset = LIST_OFFSET_UNSET;
    ListLinkRaw terminator;

    ListBase() { ListLinkInit(&terminator); }  // ListInit
    explicit ListBase(uint32_t offset) : linkOffset(offset) {
        ListTerminatorInit(&terminator, offset);
    }
    ListBase(const ListBase&) = delete;
    ListBase& operator=(const ListBase&) = delete;
    // Moves the whole ring onto this head (the other is left empty).
    ListBase(ListBase&& other) noexcept;
    ~ListBase() { ListDtor(); }

    bool Empty() const { return LowBitTest(terminator.next); }
    uintptr_t TerminatorElement() const {
        return reinterpret_cast<uintptr_t>(&terminator) - linkOffset;
    }
    ListLinkRaw* LinkOf(uintptr_t element) const {
        return reinterpret_cast<ListLinkRaw*>(element + linkOffset);
    }

    // ListSetLinkOffset: asserts the list is empty.
    void SetLinkOffset(uint32_t offset);
    // ListLinkNode (element, mode, anchor); 0 anchor = the terminator.
    void LinkNode(uintptr_t element, uint32_t mode, uintptr_t anchor);
    // ListUnlinkAll: every element unlinked, tail first.
    void UnlinkAll();
    // ListDtor: UnlinkAll when not empty, then detaches the terminator.
    void ListDtor();
    // ListSplice (Algorithms): moves the run strictly between first and last
    // (0 = the source's terminator) after (mode 1) or before (mode 2) anchor.
    void Splice(ListBase& source, uintptr_t first, uintptr_t last, uint32_t mode, uintptr_t anchor);
    // Elements in the list (walks it).
    uint32_t CountElements() const;
};

// ---- Typed list ------------------------------------------------------------------------

template <class T>
class List : public ListBase {
public:
    List() = default;
    explicit List(uint32_t linkOffset) : ListBase(linkOffset) {}
    List(List&&) noexcept = default;

    uint32_t LinkOffset() const { return linkOffset; }

    T* Head() const { return Empty() ? nullptr : reinterpret_cast<T*>(terminator.next); }
    T* Tail() const {
        if (Empty()) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(terminator.prevLink) - linkOffset);
    }
    // ListNext: next element, or null after the last.
    T* Next(const T* element) const {
        ZV_LIST_CHECK(element != nullptr, 401);
        uintptr_t n = Link(element)->next;
        return LowBitTest(n) ? nullptr : reinterpret_cast<T*>(n);
    }
    T* Prev(const T* element) const {
        ZV_LIST_CHECK(element != nullptr, 401);
        ListLinkRaw* p = Link(element)->prevLink;
        if (p == &terminator) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(p) - linkOffset);
    }

    // ListLinkNode: element after (mode 1) or before (mode 2) anchor; null
    // anchor = terminator. The element is first unlinked from where it is.
    void Link(T* element, uint32_t mode, T* anchor) {
        LinkNode(reinterpret_cast<uintptr_t>(element), mode, reinterpret_cast<uintptr_t>(anchor));
    }
    void InsertHead(T* element) { Link(element, LIST_LINK_AFTER, nullptr); }
    void InsertTail(T* element) { Link(element, LIST_LINK_BEFORE, nullptr); }
    void InsertAfter(T* element, T* anchor) { Link(element, LIST_LINK_AFTER, anchor); }
    void InsertBefore(T* element, T* anchor) { Link(element, LIST_LINK_BEFORE, anchor); }

    // Takes the element out of whatever list it is in.
    void Unlink(T* element) const { ListLinkUnlink(Link(element)); }
    bool IsLinked(const T* element) const { return ListLinkIsLinked(Link(element)); }

    void Splice(List& source, T* first, T* last, uint32_t mode, T* anchor) {
        ListBase::Splice(source, reinterpret_cast<uintptr_t>(first),
                         reinterpret_cast<uintptr_t>(last), mode,
                         reinterpret_cast<uintptr_t>(anchor));
    }
    // Moves the whole source list to this list's tail.
    void SpliceAllTail(List& source) {
        Splice(source, nullptr, nullptr, LIST_LINK_BEFORE, nullptr);
    }

    uint32_t Count() const { return CountElements(); }

    ListLinkRaw* Link(const T* element) const {
        return reinterpret_cast<ListLinkRaw*>(reinterpret_cast<uintptr_t>(element) + linkOffset);
    }

    // Range-for over the elements, head to tail.
    class Iterator {
    public:
        Iterator(const List* list, T* at) : m_list(list), m_at(at) {}
        T* operator*() const { return m_at; }
        Iterator& operator++() {
            m_at = m_list->Next(m_at);
            return *this;
        }
        bool operator==(const Iterator& o) const { return m_at == o.m_at; }
        bool operator!=(const Iterator& o) const { return m_at != o.m_at; }

    private:
        const List* m_list;
        T* m_at;
    };
    Iterator begin() const { return Iterator(this, Head()); }
    Iterator end() const { return Iterator(this, nullptr); }
};

// ListDestroy (flags): ListDtor, then frees the list object (MemFree) when bit 0 is set.
void ListDestroy(ListBase* list, uint32_t flags);
// ListHeadsDestroy: ListDtor on n consecutive heads, last first.
void ListHeadsDestroy(ListBase* heads, uint32_t n);

// Byte offset of a member link (for SetLinkOffset and Hash Init).
#define LIST_OFFSET(Type, member) static_cast<uint32_t>(offsetof(Type, member))
