#include "OVFramework/Utilities/Graphics/RectRegion.h"

#include "OVFramework/ObjectBase/Exception.h"
#include "OVFramework/Utilities/Graphics/Rounding.h"

#include <algorithm>
#include <cfloat>
#include <new>
#include <utility>

namespace OV {

namespace {

constexpr uint32_t kPoolSlots = 512;

// Coordinates wrap as 32-bit arithmetic does instead of overflowing.
int32_t WrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrappingSubtract(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

bool ByTop(const RectRegion::Rect& a, const RectRegion::Rect& b) {
    return a.top < b.top;
}
bool ByTopThenLeft(const RectRegion::Rect& a, const RectRegion::Rect& b) {
    return a.top < b.top || (a.top == b.top && a.left < b.left);
}

} // namespace

// The slots, and a ring of the indices of the free ones.
struct RectRegion::Pool {
    Node slots[kPoolSlots];
    uint32_t ring[kPoolSlots] = {};
    uint32_t ringStart = 0;
    uint32_t ringCount = 0;
    int32_t live = 0;
    int32_t highest = 0;
};

RectRegion::Pool RectRegion::s_pool;

RectRegion::Node* RectRegion::NewNode(const Rect& rect, Node* next) {
    Pool& pool = s_pool;
    if (pool.highest == 0) {
        for (uint32_t index = 0; index < kPoolSlots; ++index)
            pool.ring[index] = index;
        pool.ringStart = 0;
        pool.ringCount = kPoolSlots;
    }
    Node* node;
    if (pool.ringCount > 0) {
        node = &pool.slots[pool.ring[pool.ringStart]];
        pool.ringStart = (pool.ringStart + 1) % kPoolSlots;
        --pool.ringCount;
    } else {
        node = new (std::nothrow) Node;
        if (!node)
            RaiseBadAllocation();
    }
    pool.highest = std::max(pool.highest, ++pool.live);
    static_cast<Rect&>(*node) = rect;
    node->next = next;
    return node;
}

void RectRegion::ReturnNode(Node* node) {
    Pool& pool = s_pool;
    --pool.live;
    // A node below the pool gives a huge unsigned offset, so one comparison tells pool from heap.
    const std::uintptr_t index =
        (reinterpret_cast<std::uintptr_t>(node) - reinterpret_cast<std::uintptr_t>(pool.slots)) /
        sizeof(Node);
    if (index < kPoolSlots) {
        pool.ring[(pool.ringStart + pool.ringCount) % kPoolSlots] = static_cast<uint32_t>(index);
        ++pool.ringCount;
    } else {
        delete node;
    }
}

RectRegion::PoolFigures RectRegion::GetPoolFigures() {
    return {s_pool.live, s_pool.highest, s_pool.ringCount};
}

bool RectRegion::Overlaps(const Rect& a, const Rect& b) {
    const bool acrossX = (a.left < b.left && b.left < a.right) || (a.left >= b.left && a.left < b.right);
    const bool acrossY = (a.top < b.top && b.top < a.bottom) || (a.top >= b.top && a.top < b.bottom);
    return acrossX && acrossY;
}

RectRegion::RectRegion(const RectRegion& other) {
    try {
        CopyFrom(other);
    } catch (...) {
        Clear();
        throw;
    }
}

RectRegion& RectRegion::operator=(const RectRegion& other) {
    RectRegion copy(other);
    std::swap(m_head, copy.m_head);
    return *this;
}

RectRegion& RectRegion::operator=(RectRegion&& other) noexcept {
    if (this != &other) {
        Clear();
        m_head = std::exchange(other.m_head, nullptr);
    }
    return *this;
}

// Keeps the other region's order; the region holds every node copied so far, should a request fail.
void RectRegion::CopyFrom(const RectRegion& other) {
    Node** tail = &m_head;
    for (const Node* node = other.m_head; node; node = node->next) {
        *tail = NewNode(*node, nullptr);
        tail = &(*tail)->next;
    }
}

void RectRegion::AddRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (left >= right || top >= bottom)
        return;
    const Rect rect{left, top, right, bottom};
    SubtractRect(rect);
    m_head = NewNode(rect, m_head);
}

void RectRegion::AddRect(const RectT<double>& rect) {
    const int32_t left = TruncateToLong(rect.x + 0.5);
    const int32_t top = TruncateToLong(rect.y + 0.5);
    AddRect(left, top, WrappingAdd(left, TruncateToLong(rect.width + 0.5)),
            WrappingAdd(top, TruncateToLong(rect.height + 0.5)));
}

void RectRegion::Clear() {
    while (Node* node = m_head) {
        m_head = node->next;
        ReturnNode(node);
    }
}

bool RectRegion::GetBounds(Rect& bounds) const {
    bounds = {};
    if (!m_head)
        return false;
    bounds = *m_head;
    for (const Node* node = m_head->next; node; node = node->next) {
        bounds.left = std::min(bounds.left, node->left);
        bounds.top = std::min(bounds.top, node->top);
        bounds.right = std::max(bounds.right, node->right);
        bounds.bottom = std::max(bounds.bottom, node->bottom);
    }
    return true;
}

void RectRegion::GetRects(IArray<RectT<int32_t>>& rects) const {
    rects.Clear();
    for (const Node* node = m_head; node; node = node->next)
        rects.Add({node->left, node->top, WrappingSubtract(node->right, node->left),
                   WrappingSubtract(node->bottom, node->top)});
}

uint32_t RectRegion::GetCount() const {
    uint32_t count = 0;
    for (const Node* node = m_head; node; node = node->next)
        ++count;
    return count;
}

void RectRegion::Offset(int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0)
        return;
    for (Node* node = m_head; node; node = node->next) {
        node->left = WrappingAdd(node->left, dx);
        node->right = WrappingAdd(node->right, dx);
        node->top = WrappingAdd(node->top, dy);
        node->bottom = WrappingAdd(node->bottom, dy);
    }
}

// Appending a region to itself ends: the copies go in front of the nodes being walked.
void RectRegion::AppendRegion(const RectRegion& other) {
    for (const Node* node = other.m_head; node; node = node->next)
        m_head = NewNode(*node, m_head);
}

// Each piece is requested before the node shrinks, so a failed request leaves the area whole.
void RectRegion::SubtractRect(const Rect& cut, RectRegion* output) {
    // An empty cut would leave empty pieces behind.
    if (cut.left >= cut.right || cut.top >= cut.bottom)
        return;
    Node* previous = nullptr;
    Node* node = m_head;
    while (node) {
        if (!Overlaps(*node, cut)) {
            previous = node;
            node = node->next;
            continue;
        }
        // Pieces go to the front, before the walk; the first one in front of the head becomes its
        // predecessor.
        auto putInFront = [&](const Rect& piece) {
            m_head = NewNode(piece, m_head);
            if (!previous)
                previous = m_head;
        };
        if (node->top < cut.top) {
            putInFront({node->left, node->top, node->right, cut.top});
            node->top = cut.top;
        }
        if (cut.bottom < node->bottom) {
            putInFront({node->left, cut.bottom, node->right, node->bottom});
            node->bottom = cut.bottom;
        }
        if (node->left < cut.left) {
            putInFront({node->left, node->top, cut.left, node->bottom});
            node->left = cut.left;
        }
        if (cut.right < node->right) {
            putInFront({cut.right, node->top, node->right, node->bottom});
            node->right = cut.right;
        }
        Node* next = node->next;
        if (previous)
            previous->next = next;
        else
            m_head = next;
        if (output) {
            node->next = output->m_head;
            output->m_head = node;
        } else {
            ReturnNode(node);
        }
        node = next;
    }
}

void RectRegion::SplitByRegion(const RectRegion& other, RectRegion& output) {
    if (&other == this) {
        const RectRegion copy(other);
        SplitByRegion(copy, output);
        return;
    }
    for (const Node* node = other.m_head; node; node = node->next)
        SubtractRect(*node, &output);
}

void RectRegion::Intersect(const RectRegion& other) {
    RectRegion inside;
    SplitByRegion(other, inside);
    *this = std::move(inside);
}

bool RectRegion::IntersectsRect(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
    const Rect rect{left, top, right, bottom};
    for (const Node* node = m_head; node; node = node->next)
        if (Overlaps(*node, rect))
            return true;
    return false;
}

bool RectRegion::IntersectsRect(const RectT<double>& rect, const PointT<double>& offset) const {
    const double x = rect.x + offset.x;
    const double y = rect.y + offset.y;
    const double left = std::max(x, 0.0);
    const double top = std::max(y, 0.0);
    const double right = std::min(x + rect.width, 2147483647.0);
    const double bottom = std::min(y + rect.height, 2147483647.0);
    // Also false for NaN.
    if (!(right - left > DBL_EPSILON && bottom - top > DBL_EPSILON))
        return false;
    return IntersectsRect(RoundToLong(left), RoundToLong(top), RoundToLong(right), RoundToLong(bottom));
}

// A stable merge sort of the first count nodes, which must end the list.
RectRegion::Node* RectRegion::Sort(Node* head, uint32_t count, NodeOrder before) {
    if (count < 2)
        return head;
    const uint32_t half = count / 2;
    Node* middle = head;
    for (uint32_t i = 1; i < half; ++i)
        middle = middle->next;
    Node* a = std::exchange(middle->next, nullptr);
    Node* b = Sort(a, count - half, before);
    a = Sort(head, half, before);
    Node* sorted = nullptr;
    Node** tail = &sorted;
    while (a && b) {
        Node*& taken = before(*b, *a) ? b : a;
        *tail = taken;
        tail = &taken->next;
        taken = taken->next;
    }
    *tail = a ? a : b;
    return sorted;
}

void RectRegion::Normalize() {
    m_head = Sort(m_head, GetCount(), ByTop);
    CutBands();
    m_head = Sort(m_head, GetCount(), ByTopThenLeft);
    MergeAcross();
    MergeDown();
}

// Afterwards nodes with equal top have equal bottom, and bands do not overlap vertically. A band ends at its
// shortest node or at the next top below it; longer nodes leave their lower part right after the band, where
// the list stays sorted by top because nothing after the band starts above the cut.
void RectRegion::CutBands() {
    Node* bandStart = m_head;
    while (bandStart) {
        Node* last = bandStart;
        int32_t bandBottom = bandStart->bottom;
        while (last->next && last->next->top == bandStart->top) {
            last = last->next;
            bandBottom = std::min(bandBottom, last->bottom);
        }
        if (last->next)
            bandBottom = std::min(bandBottom, last->next->top);
        for (Node* node = bandStart;; node = node->next) {
            if (node->bottom > bandBottom) {
                last->next = NewNode({node->left, bandBottom, node->right, node->bottom}, last->next);
                node->bottom = bandBottom;
            }
            if (node == last)
                break;
        }
        bandStart = last->next;
    }
}

// Within a band, sorted by left, touching neighbours become one node.
void RectRegion::MergeAcross() {
    Node* node = m_head;
    while (node) {
        Node* next = node->next;
        if (next && next->top == node->top && next->left == node->right) {
            node->right = next->right;
            node->next = next->next;
            ReturnNode(next);
        } else {
            node = next;
        }
    }
}

// Bands are runs of equal bottom here, since a lower node that took over an upper one keeps its bottom but
// not its top. A node of the upper band with a twin of the same left and right right below it hands its top
// to the twin and goes.
void RectRegion::MergeDown() {
    Node** upperLink = &m_head;
    while (*upperLink) {
        const int32_t upperBottom = (*upperLink)->bottom;
        Node** lowerLink = upperLink;
        while (*lowerLink && (*lowerLink)->bottom == upperBottom)
            lowerLink = &(*lowerLink)->next;
        Node* const lower = *lowerLink;
        if (!lower)
            return;
        if (lower->top != upperBottom) {
            upperLink = lowerLink;
            continue;
        }
        Node** link = upperLink;
        while (*link != lower) {
            Node* upper = *link;
            Node* twin = lower;
            while (twin && twin->bottom == lower->bottom &&
                   (twin->left != upper->left || twin->right != upper->right))
                twin = twin->next;
            if (twin && twin->bottom == lower->bottom) {
                twin->top = upper->top;
                *link = upper->next;
                ReturnNode(upper);
            } else {
                link = &upper->next;
            }
        }
        upperLink = link;
    }
}

} // namespace OV
