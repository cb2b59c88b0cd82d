#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"

#include <cstdint>

namespace OV {

// Recorded GL drawing: a run of display lists whose names are made at the first recording and deleted with
// the object (in the context current then).
class LGLDisplayList : public LRefCountedObject {
public:
    explicit LGLDisplayList(int32_t count) : m_count(count) {}
    ~LGLDisplayList() override;
    LGLDisplayList(const LGLDisplayList&) = delete;
    LGLDisplayList& operator=(const LGLDisplayList&) = delete;

    // Starts recording list index (ended by glEndList); E_FAIL when no names can be had.
    OVRESULT Begin(int32_t index);
    // Replays count lists from start; E_FAIL before any recording, E_INVALIDARG past the last list.
    OVRESULT Call(int32_t start, int32_t count) const;

    // 0 before the first recording.
    uint32_t GetFirstName() const { return m_first; }

private:
    uint32_t m_first = 0;
    int32_t m_count;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LGLDisplayList);
