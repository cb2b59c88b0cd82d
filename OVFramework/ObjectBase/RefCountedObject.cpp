#include "OVFramework/ObjectBase/RefCountedObject.h"

namespace OV {

namespace {
constexpr std::string_view kSource = "objectbase\\RefCountedObject";
}

void LRefCountedObject::Undo() {
    Raise(ErrorKind::Logic, {"Undo() not implemented for RefCountedObject"},
          {"OV::LRefCountedObject::Undo", kSource, 155});
}

ConstRCPtr<LRefCountedObject> LRefCountedObject::CreateCopy() const {
    Raise(ErrorKind::Logic, {"CreateCopy() not implemented for RefCountedObject"},
          {"OV::LRefCountedObject::CreateCopy", kSource, 228});
}

int32_t LRefCountedObject::AddRef() {
    return m_references.fetch_add(1) + 1;
}

int32_t LRefCountedObject::Release() {
    // Decide "last outside reference: run the hook" or "just decrement" with a compare-and-swap of the count,
    // so that two threads dropping the last two outside references at once cannot both miss the hook.
    int32_t references = m_references.load();
    for (;;) {
        const int32_t internal = m_internalReferences.load();
        int32_t idle = 0;
        if (internal > 0 && references == internal + 1 && m_releaseGuard.compare_exchange_strong(idle, 1)) {
            // Only the holder of the last outside reference gets here; releases made from inside the
            // hook find the guard taken and only decrement. A hook that raises still gives the guard and
            // the reference back, so that a later release can break the cycle.
            try {
                ReleaseInternalReferences();
            } catch (...) {
                m_releaseGuard.fetch_sub(1);
                if (m_references.fetch_sub(1) == 1)
                    delete this;
                throw;
            }
            m_releaseGuard.fetch_sub(1);
            references = m_references.fetch_sub(1) - 1;
            break;
        }
        if (m_references.compare_exchange_weak(references, references - 1)) {
            references -= 1;
            break;
        }
    }
    if (references == 0)
        delete this;
    return references;
}

OVRESULT LRefCountedObject::ReleaseInternalReferences() {
    const int32_t internal = m_internalReferences.load();
    return internal == 0 && m_references.load() == 1 ? S_OK : E_FAIL;
}

void LRefCountedObject::SetUnshareable(bool unshareable) {
    if (unshareable && m_references.load() > 1)
        Raise(ErrorKind::Runtime, {},
              {"OV::LRefCountedObject::SetUnshareable", "ObjectBase\\RefCountedObject", 29});
    m_shareable.store(!unshareable, std::memory_order_release);
}

} // namespace OV
