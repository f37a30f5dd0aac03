#pragma once
// TagList<T>: a doubly linked list of three-word nodes
// {value, next, prev} carved from blocks. Free nodes chain through next;
// blocks chain through their first word and hold blockNodes nodes, where
// blockNodes doubles per block within [21, 2730] (1 after a clear, so a
// cleared list's blocks hold 21, 42, 84, ..., 2688, 2730, 2730, ...).
// Values are pointers that the list does not own.

#include <cstdint>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"

template <class T>
struct TagListNode {
    T* value;
    TagListNode* next;
    TagListNode* prev;
};

// Nodes of the next block after one of blockNodes.
inline uint32_t TagListNextBlockNodes(uint32_t blockNodes) {
    uint32_t n = blockNodes * 2;
    if (n < 21) n = 21;
    if (n > 2730) n = 2730;
    return n;
}

template <class T>
class TagList {
public:
    using Node = TagListNode<T>;

    TagList() = default;
    TagList(const TagList&) = delete;
    TagList& operator=(const TagList&) = delete;
    ~TagList() { Clear(); }

    Node* Head() const { return m_head; }
    Node* Tail() const { return m_tail; }
    static Node* Next(const Node* node) { return node->next; }
    static Node* Prev(const Node* node) { return node->prev; }
    bool Empty() const { return m_head == nullptr; }
    uint32_t BlockNodes() const { return m_blockNodes; }

    uint32_t Count() const {
        uint32_t n = 0;
        for (Node* p = m_head; p; p = p->next) ++n;
        return n;
    }

    // Links value after the tail.
    Node* Append(T* value) { return InsertAfter(m_tail, value); }

    // Links value after node, or at the head when node is null.
    Node* InsertAfter(Node* node, T* value) {
        Node* n = pTakeFree();
        n->value = value;
        n->prev = node;
        n->next = node ? node->next : m_head;
        if (n->next)
            n->next->prev = n;
        else
            m_tail = n;
        if (node)
            node->next = n;
        else
            m_head = n;
        return n;
    }

    // Unlinks the node and puts it on the free list.
    void Remove(Node* node) {
        if (node == nullptr) [[unlikely]]
            EdAssertFailed("node != nullptr", "TagList", 267);
        if (node->prev)
            node->prev->next = node->next;
        else
            m_head = node->next;
        if (node->next)
            node->next->prev = node->prev;
        else
            m_tail = node->prev;
        node->value = nullptr;
        node->prev = nullptr;
        node->next = m_free;
        m_free = node;
    }

    // The first node holding value, or null.
    Node* Find(const T* value) const {
        for (Node* p = m_head; p; p = p->next)
            if (p->value == value) return p;
        return nullptr;
    }

    // Frees every block and empties the list and the free list; blockNodes 1.
    void Clear() {
        void* block = m_blocks;
        while (block) {
            void* next = *static_cast<void**>(block);
            MemFree(block);
            block = next;
        }
        m_head = m_tail = m_free = nullptr;
        m_blocks = nullptr;
        m_blockNodes = 1;
    }

private:
    Node* pTakeFree() {
        if (m_free == nullptr) pAddBlock();
        Node* n = m_free;
        m_free = n->next;
        return n;
    }

    void pAddBlock() {
        m_blockNodes = TagListNextBlockNodes(m_blockNodes);
        // One link word, then blockNodes nodes (nodes are pointer-aligned).
        constexpr uint32_t header = static_cast<uint32_t>(sizeof(void*));
        auto* block = static_cast<unsigned char*>(MemAlloc(
            header + m_blockNodes * static_cast<uint32_t>(sizeof(Node)), 0, "TagList", 135));
        *reinterpret_cast<void**>(block) = m_blocks;
        m_blocks = block;
        Node* nodes = reinterpret_cast<Node*>(block + header);
        for (uint32_t i = m_blockNodes; i > 0; --i) {
            nodes[i - 1].next = m_free;
            m_free = &nodes[i - 1];
        }
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    Node* m_free = nullptr;
    void* m_blocks = nullptr;
    uint32_t m_blockNodes = 1;
};
