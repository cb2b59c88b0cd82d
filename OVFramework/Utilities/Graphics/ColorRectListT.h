#pragma once

#include "OVFramework/Utilities/Graphics/ColorT.h"
#include "OVFramework/Utilities/Graphics/RectT.h"
#include "OVFramework/Utilities/Storage/Array.h"

#include <cstdint>
#include <type_traits>

namespace OV {

// Rectangles, each filled in its own colour, scaled by the list's factors when drawn. Like a polyline, the
// list is cached by back ends under its address while its changed flag stays clear.
template <class T>
class ColorRectListT {
    static_assert(std::is_same_v<T, float>, "colour rectangle lists are kept in floats");

public:
    struct Item {
        RectT<T> rect;
        ColorT<T> color;
    };

    ColorRectListT() = default;
    // A copy, or a list assigned over, may sit where a cache still keeps another list's drawing.
    ColorRectListT(const ColorRectListT& other)
        : items(other.items), xScale(other.xScale), yScale(other.yScale) {}
    ColorRectListT& operator=(const ColorRectListT& other) {
        items.Assign(other.items);
        xScale = other.xScale;
        yScale = other.yScale;
        changed = 1;
        return *this;
    }

    uint32_t GetCount() const { return items.GetCount(); }
    const RectT<T>& GetRect(uint32_t index) const { return items.GetItem(index)->rect; }
    const ColorT<T>& GetColor(uint32_t index) const { return items.GetItem(index)->color; }

    // The key of what back ends build from this list.
    std::uintptr_t GetHandle() const { return reinterpret_cast<std::uintptr_t>(this); }

    // Each rectangle with its colour, so that both always have the same count.
    Array<Item> items;
    T xScale = 1;
    T yScale = 1;
    // Starts set, so that a new list at the address of a freed one never gets the freed one's drawing.
    uint8_t changed = 1;
};

} // namespace OV
