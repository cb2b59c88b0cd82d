#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Platform::Graphics {

struct PointF {
    float x = 0;
    float y = 0;
};

// Figures of straight lines, open or closed. Filled by the even-odd rule.
class Path {
public:
    struct Figure {
        std::vector<PointF> points;
        bool closed = false;
    };

    // A figure of its own for the one line.
    void AddLine(PointF from, PointF to) { m_figures.push_back({{from, to}, false}); }
    // One open run through the points.
    void AddLines(std::span<const PointF> points) {
        m_figures.push_back({{points.begin(), points.end()}, false});
    }
    // One closed figure through the points.
    void AddPolygon(std::span<const PointF> points) {
        m_figures.push_back({{points.begin(), points.end()}, true});
    }

    const std::vector<Figure>& GetFigures() const { return m_figures; }

private:
    std::vector<Figure> m_figures;
};

} // namespace Platform::Graphics
