#pragma once

#include "OVFramework/Utilities/Graphics/PolylineT.h"

#include <string>

namespace OV {

// Fills a polygon through the program's one GLU tessellator (made with the first polygon), by the odd
// winding rule, so that self-intersecting outlines fill as the 2-D back end fills them.
class CGLPolygon {
public:
    CGLPolygon();

    // Emits the filled outline as GL triangles (z = 0); false, with the tessellator's complaint, when it
    // refused the outline.
    bool Fill(const PolylineT<float>& polyline, std::string& error);
};

} // namespace OV
