#include "OVFramework/ControlBase/VisualPart.h"

#include "OVFramework/ControlBase/DockedPart.h"

namespace OV {

namespace {

// The image's rectangle of the named bitmap; null when the name is empty or nothing could be loaded.
RCPtr<LBitmap> LoadImage(const ImageSpec& spec) {
    if (spec.reference.IsEmpty())
        return RCPtr<LBitmap>();
    const RCPtr<LBitmap> whole = LBitmap::Load(spec.reference);
    return whole ? whole->CreateSubBitmap(spec.x, spec.y, spec.width, spec.height) : RCPtr<LBitmap>();
}

} // namespace

LVisualPartDescriptor::LVisualPartDescriptor() = default;

LVisualPartDescriptor::~LVisualPartDescriptor() {
    if (m_visualPart) {
        m_visualPart->m_descriptor = nullptr;
        m_visualPart->RemoveInternalReference();
    }
}

RCPtr<LVisualPart> LVisualPartDescriptor::GetVisualPart() {
    if (!m_visualPart) {
        m_visualPart = RCPtr<LVisualPart>(new LVisualPart(*this));
        m_visualPart->AddInternalReference();
    }
    return m_visualPart;
}

RCPtr<LVisualPart> LDockedPart::GetVisualPart() const {
    return part ? part->GetVisualPart() : RCPtr<LVisualPart>();
}

LVisualPart::LVisualPart(LVisualPartDescriptor& descriptor)
    : m_name(descriptor.name), m_bitmap(LoadImage(descriptor.image)), m_width(descriptor.width),
      m_height(descriptor.height), m_resizeType(descriptor.resizeType), m_colorizer(descriptor.colorizer),
      m_alphaFactor(descriptor.alphaFactor), m_mask(LoadImage(descriptor.mask)), m_descriptor(&descriptor) {
    if (m_bitmap) {
        m_width = m_bitmap->GetWidth();
        m_height = m_bitmap->GetHeight();
    }
    if (m_colorizer && (m_bitmap || m_mask || m_colorizer->IsGradient()))
        m_bitmap = LBitmap::CreatePartBitmap(m_colorizer, m_alphaFactor, m_width, m_height, m_bitmap, m_mask);
}

OVRESULT LVisualPart::ReleaseInternalReferences() {
    if (LVisualPartDescriptor* descriptor = m_descriptor) {
        m_descriptor = nullptr;
        RemoveInternalReference();
        descriptor->m_visualPart = nullptr;
    }
    return LRefCountedObject::ReleaseInternalReferences();
}

} // namespace OV
