#pragma once

#include "OVFramework/ControlBase/ControlFactory.h"
#include "OVFramework/ControlBase/XMLDocumentReader.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace OV {

// Reads one skin document and writes what it defines into the factory's tables. A later definition of a name
// defined before is ignored; each element dropped without a word is counted.
class SkinReader final : private XMLDocumentReader {
public:
    explicit SkinReader(LControlFactory& factory);

    // E_FAIL for a document that is empty, malformed or refused; what it defined before the fault stays, and
    // the factory holds the reason as its last parse error.
    OVRESULT Read(const void* bytes, size_t length);

private:
    void StartElement(const WString& name, const XMLAttributes& attributes) override;
    void EndElement(const WString& name) override;
    void CharacterData(const WString& text) override;
    void StartSkin(const XMLAttributes& attributes);
    void StartFontXLat(const XMLAttributes& attributes);
    void StartSubControl(const XMLAttributes& attributes);
    void StartLookList(const XMLAttributes& attributes);
    void StartLookListEntry(const XMLAttributes& attributes);
    void StartLook(const XMLAttributes& attributes);
    void StartClientPart(const XMLAttributes& attributes);
    void StartNonClientPart(const XMLAttributes& attributes);
    void StartTextProperties(const XMLAttributes& attributes);
    void StartPart(const XMLAttributes& attributes);
    void StartColorizer(const XMLAttributes& attributes);
    // Counts an element dropped silently.
    void Drop() { ++m_droppedElements; }

    LControlFactory& m_factory;

    // The root of the skin being read, and the description that the next SubControl goes below.
    RCPtr<LControlDescriptor> m_skinRoot;
    RCPtr<LControlDescriptor> m_currentDescriptor;
    RCPtr<LLookDescriptor> m_currentLook;
    RCPtr<LookList> m_currentLookList;
    RCPtr<LStringTable> m_currentCreateParams;
    WString m_createParamKey;
    bool m_insideLooks = false;
    bool m_insideCreateParam = false;
    // The value of the current CreateParam, joined from its pieces, and whether any piece came.
    std::u16string m_createParamText;
    bool m_createParamHasText = false;

    // The font attributes of the SubControl read last, which its own Skin takes.
    struct StagedFont {
        WString name;
        float size = 0;
        int32_t style = -1;
        bool inheritsFromParent = false;
        bool sizeIsRelative = false;
    };
    StagedFont m_stagedFont;
    std::map<WString, WString> m_fontTranslations;
    std::optional<int32_t> m_fontLocale;
    int32_t m_droppedElements = 0;
};

} // namespace OV
