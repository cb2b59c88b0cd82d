#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Utilities/Storage/StringT.h"

namespace OV {

// The data of "NID_TEXTBOX_VALIDATING" and "NID_TEXTBOX_VALIDATED": the text a text box is about to take,
// which a client may replace, the text as first given, and whether it is accepted (a client clears it to
// refuse the text).
class LTextValidationParams : public LRefCountedObject {
public:
    static RCPtr<LTextValidationParams> Create(const WString& text) {
        return RCPtr<LTextValidationParams>(new LTextValidationParams(text));
    }

    const WString& GetText() const { return m_text; }
    void SetText(const WString& text) { m_text = text; }
    const WString& GetInitialText() const { return m_initialText; }
    bool IsAccepted() const { return m_accepted; }
    void SetAccepted(bool accepted) { m_accepted = accepted; }

private:
    explicit LTextValidationParams(const WString& text) : m_text(text), m_initialText(text) {}

    WString m_text;
    const WString m_initialText;
    bool m_accepted = true;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LTextValidationParams);
