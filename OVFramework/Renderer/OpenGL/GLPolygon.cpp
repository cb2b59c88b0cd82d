/*
 * Turns an outline into filled GL primitives through one static tessellator whose callbacks call
 * glBegin, glVertex3dv and glEnd as GLU works. The constructor makes and sets up that tessellator
 * once; Fill copies the points, runs them as one polygon of one contour and reads the error the
 * callbacks left. A GL context must be current, and because the vertices, crossings and error are
 * shared, one Fill must end before the next begins.
 */
#include "OVFramework/Renderer/OpenGL/GLPolygon.h"

#include "OVFramework/Renderer/OpenGL/GLFunctions.h"

#include <array>
#include <deque>
#include <vector>

namespace OV {

namespace {

struct Tessellation {
    GLUtesselator* tessellator = nullptr;
    // GLU keeps pointers to the vertices until the polygon ends: the array is sized before the first one
    // is given, and vertices made at crossings live in a deque, which never moves its elements.
    std::vector<GLdouble> vertices;
    std::deque<std::array<GLdouble, 3>> crossings;
    GLenum error = 0;
};

// The callbacks are registered without a user pointer, so they reach the vertices and the error
// through this one instance.
Tessellation& Shared() {
    static Tessellation tessellation;
    return tessellation;
}

void GLAPIENTRY OnBegin(GLenum type) {
    glBegin(type);
}

void GLAPIENTRY OnVertex(void* vertex) {
    glVertex3dv(static_cast<const GLdouble*>(vertex));
}

void GLAPIENTRY OnEnd() {
    glEnd();
}

// The pointer handed back here comes to OnVertex later, so the crossing must outlive this call.
// The weights go unused, as a vertex has only a position.
void GLAPIENTRY OnCombine(GLdouble coordinates[3], void* [4], GLfloat[4], void** out) {
    std::array<GLdouble, 3>& crossing = Shared().crossings.emplace_back();
    crossing = {coordinates[0], coordinates[1], coordinates[2]};
    *out = crossing.data();
}

void GLAPIENTRY OnError(GLenum error) {
    Shared().error = error;
}

} // namespace

CGLPolygon::CGLPolygon() {
    Tessellation& shared = Shared();
    // After a failed gluNewTess the pointer is still null, so the next CGLPolygon tries again.
    if (shared.tessellator)
        return;
    shared.tessellator = gluNewTess();
    if (!shared.tessellator)
        return;
    gluTessNormal(shared.tessellator, 0, 0, 1);
    gluTessProperty(shared.tessellator, GLU_TESS_TOLERANCE, 1);
    // The centre of a five-pointed star drawn in one stroke is wound twice, so it stays empty.
    gluTessProperty(shared.tessellator, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    gluTessProperty(shared.tessellator, GLU_TESS_BOUNDARY_ONLY, GL_FALSE);
    gluTessCallback(shared.tessellator, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(&OnBegin));
    gluTessCallback(shared.tessellator, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(&OnVertex));
    gluTessCallback(shared.tessellator, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(&OnEnd));
    gluTessCallback(shared.tessellator, GLU_TESS_COMBINE, reinterpret_cast<_GLUfuncptr>(&OnCombine));
    gluTessCallback(shared.tessellator, GLU_TESS_ERROR, reinterpret_cast<_GLUfuncptr>(&OnError));
}

bool CGLPolygon::Fill(const PolylineT<float>& polyline, std::string& error) {
    Tessellation& shared = Shared();
    if (!shared.tessellator) {
        error = "no GLU tessellator";
        return false;
    }
    const uint32_t count = polyline.GetCount();
    shared.vertices.resize(static_cast<size_t>(count) * 3);
    for (uint32_t index = 0; index < count; ++index) {
        const PointT<float>& point = polyline.GetPoint(index);
        shared.vertices[index * 3] = point.x;
        shared.vertices[index * 3 + 1] = point.y;
        shared.vertices[index * 3 + 2] = 0;
    }
    // An error left by an earlier fill would make this one fail.
    shared.crossings.clear();
    shared.error = 0;
    gluTessBeginPolygon(shared.tessellator, nullptr);
    gluTessBeginContour(shared.tessellator);
    for (uint32_t index = 0; index < count; ++index)
        gluTessVertex(shared.tessellator, &shared.vertices[index * 3], &shared.vertices[index * 3]);
    gluTessEndContour(shared.tessellator);
    gluTessEndPolygon(shared.tessellator);
    shared.crossings.clear();
    if (shared.error == 0)
        return true;
    const GLubyte* text = gluErrorString(shared.error);
    error = text ? reinterpret_cast<const char*>(text) : "tessellation failed";
    return false;
}

} // namespace OV
