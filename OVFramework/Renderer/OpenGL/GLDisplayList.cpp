/*
 * Reserves the whole run of names on the first successful Begin and addresses each list by its
 * offset from the first name, so construction needs no GL context but recording does.
 */
#include "OVFramework/Renderer/OpenGL/GLDisplayList.h"

#include "OVFramework/Renderer/OpenGL/GLFunctions.h"

namespace OV {

LGLDisplayList::~LGLDisplayList() {
    if (m_first != 0)
        glDeleteLists(m_first, m_count);
}

OVRESULT LGLDisplayList::Begin(int32_t index) {
    if (m_first == 0 && m_count > 0)
        m_first = glGenLists(m_count);
    if (m_first == 0 || index < 0 || index >= m_count)
        return E_FAIL;
    glNewList(m_first + static_cast<uint32_t>(index), GL_COMPILE);
    return S_OK;
}

OVRESULT LGLDisplayList::Call(int32_t start, int32_t count) const {
    if (m_first == 0)
        return E_FAIL;
    // Widened to 64 bits so the sum cannot overflow; a zero count passes and replays nothing.
    if (start < 0 || count < 0 || int64_t{start} + count > m_count)
        return E_INVALIDARG;
    for (int32_t index = start; index < start + count; ++index)
        glCallList(m_first + static_cast<uint32_t>(index));
    return S_OK;
}

} // namespace OV
