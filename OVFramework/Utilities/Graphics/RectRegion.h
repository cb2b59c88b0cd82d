#pragma once

#include "OVFramework/Utilities/Graphics/PointT.h"
#include "OVFramework/Utilities/Graphics/RectT.h"
#include "OVFramework/Utilities/Storage/IArray.h"

#include <cstdint>

namespace OV {

// An area made of non-overlapping integer rectangles in a singly linked list: dirty areas of windows and
// render contexts, hit and paint areas of looks. Nodes come from one program-wide pool of 512, so that the
// adding, cutting and clearing of painting does not allocate; beyond that the heap takes over. Regions and
// the pool belong to the UI thread.
class RectRegion {
public:
    // Right and bottom are exclusive. Rectangles that only touch along an edge do not overlap.
    struct Rect {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;

        friend bool operator==(const Rect&, const Rect&) = default;
    };

    // What tests read of the pool: nodes in use (pool and heap), the most ever in use, free pool slots.
    struct PoolFigures {
        int32_t live = 0;
        int32_t highest = 0;
        uint32_t free = 0;
    };

    RectRegion() = default;
    RectRegion(const RectRegion& other);
    RectRegion(RectRegion&& other) noexcept : m_head(other.m_head) { other.m_head = nullptr; }
    RectRegion& operator=(const RectRegion& other);
    RectRegion& operator=(RectRegion&& other) noexcept;
    ~RectRegion() { Clear(); }

    // Cuts the rectangle out of the region, then puts it in front; an empty rectangle is ignored.
    void AddRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The width and height are rounded apart from the position, half up for values of 0 and above.
    void AddRect(const RectT<double>& rect);
    void Clear();
    // False and (0, 0, 0, 0) for an empty region.
    bool GetBounds(Rect& bounds) const;
    // Empties the array, then appends the rectangles in list order.
    void GetRects(IArray<RectT<int32_t>>& rects) const;
    uint32_t GetCount() const;
    void Offset(int32_t dx, int32_t dy);
    // Copies the other region's rectangles to the front, in reverse order, without removing overlap.
    void AppendRegion(const RectRegion& other);
    // Cuts the rectangle out; the parts inside it go to the front of the output, or back to the pool.
    void SubtractRect(const Rect& rect, RectRegion* output = nullptr);
    // Moves the parts of this region inside the other region to the output.
    void SplitByRegion(const RectRegion& other, RectRegion& output);
    // Keeps only the parts inside the other region.
    void Intersect(const RectRegion& other);
    bool IntersectsRect(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
    // The rectangle moved by the offset and cut to 0 .. 2147483647 on both axes, then rounded.
    bool IntersectsRect(const RectT<double>& rect, const PointT<double>& offset) const;
    // Rewrites the list as bands sorted by top, with touching rectangles merged across and down.
    void Normalize();

    static PoolFigures GetPoolFigures();

private:
    struct Node : Rect {
        Node* next = nullptr;
    };
    struct Pool;
    using NodeOrder = bool (*)(const Rect&, const Rect&);

    static Pool s_pool;

    static Node* NewNode(const Rect& rect, Node* next);
    static void ReturnNode(Node* node);
    static bool Overlaps(const Rect& a, const Rect& b);
    static Node* Sort(Node* head, uint32_t count, NodeOrder before);

    void CopyFrom(const RectRegion& other);
    void CutBands();
    void MergeAcross();
    void MergeDown();

    Node* m_head = nullptr;
};

} // namespace OV
