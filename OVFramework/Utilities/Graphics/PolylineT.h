#pragma once

#include "OVFramework/Utilities/Graphics/PointT.h"
#include "OVFramework/Utilities/Storage/Array.h"

#include <cstdint>
#include <type_traits>

namespace OV {

// Points that a renderer draws as segments, a run or a polygon. Back ends cache what they build from a
// polyline under its address and rebuild it while the changed flag is set; whoever changes the points sets
// the flag, the drawing code clears it.
template <class T>
class PolylineT {
    static_assert(std::is_same_v<T, float>, "polylines are kept in floats");

public:
    PolylineT() = default;
    // A copy, or an object assigned over, may sit where a cache still keeps another polyline's path.
    PolylineT(const PolylineT& other) : points(other.points), lineWidth(other.lineWidth) {}
    PolylineT& operator=(const PolylineT& other) {
        points.Assign(other.points);
        lineWidth = other.lineWidth;
        changed = 1;
        return *this;
    }

    uint32_t GetCount() const { return points.GetCount(); }
    const PointT<T>& GetPoint(uint32_t index) const { return *points.GetItem(index); }

    // The key of what back ends build from this polyline.
    std::uintptr_t GetHandle() const { return reinterpret_cast<std::uintptr_t>(this); }

    Array<PointT<T>> points;
    T lineWidth = 1;
    // Starts set, so that a new polyline at the address of a freed one never gets the freed one's path.
    uint8_t changed = 1;
};

} // namespace OV
