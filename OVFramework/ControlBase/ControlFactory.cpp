#include "OVFramework/ControlBase/ControlFactory.h"

#include "OVFramework/System/DebugOutput.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <memory>
#include <string>

namespace OV {
namespace {

constexpr int32_t kEnglish = 0x0009;

// The languages that share the traditional Chinese texts of 0x7C04.
int32_t SecondPassLanguage(int32_t language) {
    if (language == 0x0404 || language == 0x0C04 || language == 0x1404)
        return 0x7C04;
    return language & 0xFF;
}

constexpr std::string_view kFactorySource = "ControlBase\\ControlFactory";

// The codes of the position and size references; any other text names a sibling.
int32_t PositionReference(const WString& text) {
    if (text == u"Parent" || text == u"Screen")
        return LLayoutDescriptor::kPositionFrame0;
    if (text == u"Client" || text == u"Active Window")
        return LLayoutDescriptor::kPositionFrame1;
    return LLayoutDescriptor::kPositionSibling;
}

int32_t SizeReference(const WString& text) {
    if (text == u"Self")
        return LLayoutDescriptor::kSizeFixed;
    const int32_t position = PositionReference(text);
    return position == LLayoutDescriptor::kPositionSibling ? LLayoutDescriptor::kSizeSibling : position;
}

void ReadPositionRule(const XMLAttributes& attributes, char16_t axis, LLayoutDescriptor::PositionRule& rule) {
    const std::u16string a(1, axis);
    attributes.GetReal((a + u"PlacementAnchor").c_str(), rule.anchor);
    if (attributes.GetString((a + u"PositionToControl").c_str(), rule.referenceName))
        rule.reference = PositionReference(rule.referenceName);
    attributes.GetReal((a + u"PositionRel").c_str(), rule.relative);
    attributes.GetCoordinate((a + u"PositionAbs").c_str(), rule.absolute);
}

void ReadSizeRule(const XMLAttributes& attributes, char16_t axis, LLayoutDescriptor::SizeRule& rule) {
    const std::u16string a(1, axis);
    if (attributes.GetString((a + u"SizeToControl").c_str(), rule.referenceName))
        rule.reference = SizeReference(rule.referenceName);
    attributes.GetReal((a + u"SizeRel").c_str(), rule.relative);
    attributes.GetCoordinate((a + u"SizeAbs").c_str(), rule.absolute);
}

void ReadSizeLimitRule(const XMLAttributes& attributes, const std::u16string& prefix,
                       LLayoutDescriptor::SizeLimitRule& rule) {
    if (attributes.GetString((prefix + u"ToControl").c_str(), rule.referenceName))
        rule.named = !(rule.referenceName == u"Self");
    attributes.GetReal((prefix + u"Rel").c_str(), rule.relative);
    attributes.GetCoordinate((prefix + u"Abs").c_str(), rule.absolute);
}

// The layout attributes of a SubControl in document order; TabStop and IsVisible only below a control.
void ReadLayout(const XMLAttributes& attributes, bool topLevel, LLayoutDescriptor& layout) {
    attributes.GetBoolean(u"ClipToParent", layout.clipToParent);
    attributes.GetWhole(u"Z_Order", layout.zOrder);
    if (!topLevel) {
        attributes.GetWhole(u"TabStop", layout.tabStop);
        attributes.GetBoolean(u"IsVisible", layout.visible);
    }
    attributes.GetInteger(u"LayoutOrder", layout.layoutOrder);
    attributes.GetBoolean(u"XIsDocked", layout.xDocked);
    attributes.GetBoolean(u"YIsDocked", layout.yDocked);
    ReadPositionRule(attributes, u'X', layout.xPosition);
    ReadPositionRule(attributes, u'Y', layout.yPosition);
    ReadSizeRule(attributes, u'X', layout.xSize);
    ReadSizeRule(attributes, u'Y', layout.ySize);
    ReadSizeLimitRule(attributes, u"XMinSize", layout.xMinimum);
    ReadSizeLimitRule(attributes, u"YMinSize", layout.yMinimum);
    ReadSizeLimitRule(attributes, u"XMaxSize", layout.xMaximum);
    ReadSizeLimitRule(attributes, u"YMaxSize", layout.yMaximum);
    attributes.GetString(u"TextDecoration", layout.textDecoration);
    WString overflow;
    if (attributes.GetString(u"TextOverflowXType", overflow))
        layout.textOverflowX = overflow == u"Expand" ? LLayoutDescriptor::kExpand
                               : overflow == u"Wrap" ? LLayoutDescriptor::kWrap
                                                     : LLayoutDescriptor::kClip;
    if (attributes.GetString(u"TextOverflowYType", overflow))
        layout.textOverflowY = overflow == u"Expand" ? LLayoutDescriptor::kExpand : LLayoutDescriptor::kClip;
}

int32_t DepthOf(const LControlDescriptor* descriptor) {
    int32_t depth = 0;
    for (; descriptor && descriptor->GetParent(); descriptor = descriptor->GetParent())
        ++depth;
    return depth;
}

template <class T>
RCPtr<T> FindByName(const std::map<WString, RCPtr<T>>& map, const WString& name) {
    const auto found = map.find(name);
    return found == map.end() ? RCPtr<T>() : found->second;
}

int32_t LineOf(XML_Parser parser) {
    return static_cast<int32_t>(std::min<XML_Size>(XML_GetCurrentLineNumber(parser), INT32_MAX));
}

} // namespace

LControlFactory::LControlFactory(const WString& applicationName) : m_applicationName(applicationName) {}

OVRESULT LControlFactory::LoadStringTables(const WString& applicationSource, const WString& frameworkSource,
                                           int32_t language) {
    XMLDocument documents[2];
    bool present[2] = {};
    const WString* sources[2] = {&applicationSource, &frameworkSource};
    for (int index = 0; index < 2; ++index) {
        std::string reason;
        const OVRESULT result = ReadXMLDocument(*sources[index], documents[index], reason);
        if (Failed(result))
            DebugOutput::Narrow() << sources[index]->ToUTF8().GetBuffer() << ": " << reason << std::endl;
        if (result == E_OUTOFMEMORY)
            return E_OUTOFMEMORY;
        present[index] = Succeeded(result);
    }
    return LoadStringTableDocuments(present[0] ? &documents[0] : nullptr,
                                    present[1] ? &documents[1] : nullptr, language);
}

OVRESULT LControlFactory::LoadStringTableDocuments(const XMLDocument* application,
                                                   const XMLDocument* framework, int32_t language) {
    m_stringTableMode = true;
    const int32_t settled =
        ReadStringTablePasses(application, {language, SecondPassLanguage(language), kEnglish});
    m_language = ReadStringTablePasses(framework, {settled, kEnglish});
    m_stringTableMode = false;
    return S_OK;
}

OVRESULT LControlFactory::LoadStringsAndSkins(const WString& folder, int32_t language) {
    const bool embedded = folder == u"::";
    m_sourcePrefix = embedded ? folder : folder + u"/";
    const OVRESULT result = embedded ? LoadStringTables(u"::APP_STRINGS", u"::FRAMEWORK_STRINGS", language)
                                     : LoadStringTables(m_sourcePrefix + u"StringTables.xml",
                                                        m_sourcePrefix + u"FrameworkStrings.xml", language);
    if (Failed(result))
        return result;
    return LoadSkins(embedded ? WString(u"::APP_SKINS") : m_sourcePrefix + u"Skins.xml");
}

OVRESULT LControlFactory::LoadSkins(const WString& source) {
    XMLDocument document;
    std::string reason;
    const OVRESULT result = ReadXMLDocument(source, document, reason);
    if (Failed(result)) {
        DebugOutput::Narrow() << source.ToUTF8().GetBuffer() << ": " << reason << std::endl;
        return result;
    }
    return LoadSkinDocument(document);
}

OVRESULT LControlFactory::LoadSkinDocument(const XMLDocument& document) {
    m_stringTableMode = false;
    m_insideCreateParam = false;
    m_insideLooks = false;
    m_currentDescriptor = nullptr;
    m_droppedElements = 0;
    const OVRESULT result = ParseXML(document.bytes.data(), document.bytes.size());
    if (Failed(result))
        ReportParseError(document.source);
    m_currentSkinIndex = 0;
    return result;
}

void LControlFactory::ReportParseError(const WString& source) const {
    DebugOutput::Narrow() << source.ToUTF8().GetBuffer() << ":" << m_lastParseErrorLine << ": "
                          << m_lastParseError.ToUTF8().GetBuffer() << std::endl;
}

int32_t LControlFactory::ReadStringTablePasses(const XMLDocument* document,
                                               std::initializer_list<int32_t> languages) {
    bool settled = false;
    int32_t settledLanguage = *(languages.end() - 1);
    bool reported = false;
    m_filledKeys.clear();
    for (const int32_t language : languages) {
        m_language = language;
        m_takenLocales = 0;
        m_fillingIn = settled;
        m_keysOfPass.clear();
        if (document && Failed(ParseXML(document->bytes.data(), document->bytes.size())) && !reported) {
            // Every pass fails alike: one line tells the user of the document.
            ReportParseError(document->source);
            reported = true;
        }
        m_filledKeys.merge(m_keysOfPass);
        if (!settled && m_takenLocales > 0) {
            settled = true;
            settledLanguage = language;
        }
    }
    m_fillingIn = false;
    m_filledKeys.clear();
    return settledLanguage;
}

OVRESULT LControlFactory::ParseXML(const void* bytes, size_t length) {
    m_skipNextElement = true;
    m_handlerFailed = false;
    if (length > static_cast<size_t>(INT_MAX))
        return FailParse(u"the document is too large", 0, E_FAIL);
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                              XML_ParserFree);
    if (!parser)
        return FailParse(u"not enough memory for the parser", 0, E_OUTOFMEMORY);
    XML_SetUserData(parser.get(), this);
    XML_SetElementHandler(parser.get(), OnXMLStartElement, OnXMLEndElement);
    XML_SetCharacterDataHandler(parser.get(), OnXMLCharacterData);
    m_parser = parser.get();
    const XML_Status status =
        XML_Parse(parser.get(), static_cast<const char*>(bytes), static_cast<int>(length), XML_TRUE);
    m_parser = nullptr;
    if (m_handlerFailed)
        return FailParse(m_lastParseError, m_lastParseErrorLine, E_FAIL);
    if (status != XML_STATUS_OK)
        return FailParse(WString(XML_ErrorString(XML_GetErrorCode(parser.get()))), LineOf(parser.get()),
                         E_FAIL);
    return S_OK;
}

OVRESULT LControlFactory::FailParse(const WString& reason, int32_t line, OVRESULT result) {
    m_lastParseError = reason;
    m_lastParseErrorLine = line;
    // The texts read before the fault stay; nothing else of the document's working state does.
    FlushLocaleText();
    ClearWorkingState();
    return result;
}

void LControlFactory::FlushLocaleText() {
    if (m_currentText && !m_localeText.empty())
        *m_currentText += WString(m_localeText.c_str());
    m_localeText.clear();
}

void LControlFactory::ClearWorkingState() {
    // A failed skin leaves none of its elements current: a later document must not add to them.
    m_currentDescriptor = nullptr;
    m_currentLook = nullptr;
    m_currentLookList = nullptr;
    m_currentCreateParams = nullptr;
    m_insideLooks = false;
    m_insideCreateParam = false;
    m_createParamText.clear();
    m_createParamHasText = false;
    m_currentTableIdentifier.Empty();
    m_currentTable = nullptr;
    m_currentKey.Empty();
    m_currentText = nullptr;
    m_localeText.clear();
    m_insideTakenLocale = false;
}

template <class Handler>
void LControlFactory::RunHandler(Handler&& handler) {
    // Expat may deliver a few more callbacks after it was stopped.
    if (m_handlerFailed)
        return;
    try {
        handler();
        return;
    } catch (const std::exception& error) {
        m_lastParseError = WString(error.what());
    } catch (...) {
        m_lastParseError = u"unknown error";
    }
    const auto parser = static_cast<XML_Parser>(m_parser);
    m_lastParseErrorLine = LineOf(parser);
    m_handlerFailed = true;
    XML_StopParser(parser, XML_FALSE);
}

void LControlFactory::OnXMLStartElement(void* factory, const char* name, const char** attributes) {
    auto* self = static_cast<LControlFactory*>(factory);
    self->RunHandler([&] {
        std::map<WString, WString> values;
        for (const char** attribute = attributes; attribute[0]; attribute += 2)
            values.emplace(WString(attribute[0]), WString(attribute[1]));
        const WString element(name);
        self->XMLStartElement(element, XMLAttributes(element, std::move(values)));
    });
}

void LControlFactory::OnXMLEndElement(void* factory, const char* name) {
    auto* self = static_cast<LControlFactory*>(factory);
    self->RunHandler([&] { self->XMLEndElement(WString(name)); });
}

void LControlFactory::OnXMLCharacterData(void* factory, const char* text, int length) {
    auto* self = static_cast<LControlFactory*>(factory);
    self->RunHandler([&] { self->XMLCharacterData(WString(text, length)); });
}

void LControlFactory::XMLStartElement(const WString& name, const XMLAttributes& attributes) {
    if (m_skipNextElement) {
        m_skipNextElement = false;
        return;
    }
    if (name == u"Application") {
        WString applicationName;
        if (attributes.GetString(u"Name", applicationName) && !(applicationName == m_applicationName))
            m_applicationName = applicationName;
    }
    if (m_stringTableMode)
        StringTableStartElement(name, attributes);
    else
        SkinStartElement(name, attributes);
}

void LControlFactory::StringTableStartElement(const WString& name, const XMLAttributes& attributes) {
    if (name == u"StringTable") {
        m_currentTableIdentifier.Empty();
        attributes.GetString(u"ID", m_currentTableIdentifier);
        m_currentTable = &m_stringTables[m_currentTableIdentifier];
    } else if (name == u"String") {
        attributes.GetString(u"ID", m_currentKey);
    } else if (name == u"Locale") {
        int32_t language = 0;
        attributes.GetInteger(u"LCID", language);
        // A text outside every table, or without a key, has nowhere to go.
        if (language != m_language || !m_currentTable || m_currentKey.IsEmpty())
            return;
        std::pair<WString, WString> key(m_currentTableIdentifier, m_currentKey);
        if (m_fillingIn && m_filledKeys.contains(key))
            return;
        FlushLocaleText();
        ++m_takenLocales;
        m_insideTakenLocale = true;
        m_currentText = &(*m_currentTable)[m_currentKey];
        m_keysOfPass.insert(std::move(key));
    }
}

void LControlFactory::XMLEndElement(const WString& name) {
    if (m_stringTableMode) {
        FlushLocaleText();
        m_insideTakenLocale = false;
    } else {
        SkinEndElement(name);
    }
}

void LControlFactory::XMLCharacterData(const WString& text) {
    if (m_stringTableMode) {
        if (m_insideTakenLocale && m_currentText)
            m_localeText += text.GetView();
    } else if (m_insideCreateParam && m_currentCreateParams) {
        // Expat splits a value at line breaks and entities: the pieces are joined, not replaced.
        m_createParamText += text.GetView();
        m_createParamHasText = true;
    }
}

void LControlFactory::SkinStartElement(const WString& name, const XMLAttributes& attributes) {
    if (name == u"Looks") {
        m_insideLooks = true;
    } else if (name == u"Skin") {
        StartSkin(attributes);
    } else if (name == u"FontLocale") {
        int32_t locale = 0;
        if (attributes.GetInteger(u"LCID", locale))
            m_fontLocale = locale;
        else
            Drop();
    } else if (name == u"FontXLat") {
        StartFontXLat(attributes);
    } else if (name == u"SubControl") {
        StartSubControl(attributes);
    } else if (name == u"CreateParamList") {
        m_currentCreateParams = LStringTable::Create();
    } else if (name == u"CreateParam") {
        if (attributes.GetString(u"ID", m_currentKey)) {
            m_insideCreateParam = true;
            m_createParamText.clear();
            m_createParamHasText = false;
        } else {
            Drop();
        }
    } else if (name == u"LookList") {
        StartLookList(attributes);
    } else if (name == u"LookLists") {
        m_currentDescriptor = nullptr;
    } else if (name == u"Look") {
        if (m_insideLooks) {
            WString lookName;
            if (!attributes.GetString(u"Name", lookName))
                return Drop();
            m_currentLook = LLookDescriptor::Create();
            m_currentLook->name = lookName;
            // A look defined again is filled but not found by its name.
            if (!m_looks.emplace(lookName, m_currentLook).second)
                Drop();
        } else {
            StartLookListEntry(attributes);
        }
    } else if (name == u"ClientPart") {
        StartClientPart(attributes);
    } else if (name == u"TextProperties") {
        StartTextProperties(attributes);
    } else if (name == u"NonClientPart") {
        StartNonClientPart(attributes);
    } else if (name == u"Part") {
        StartPart(attributes);
    } else if (name == u"Colorizer") {
        StartColorizer(attributes);
    }
}

void LControlFactory::SkinEndElement(const WString& name) {
    if (name == u"SubControl") {
        // Nothing is current when the start tag was ignored.
        if (!m_currentDescriptor)
            return;
        m_currentDescriptor->SortChildrenByLayoutOrder();
        m_currentDescriptor = RCPtr<LControlDescriptor>(m_currentDescriptor->GetParent());
    } else if (name == u"Skin") {
        if (m_currentDescriptor && m_currentDescriptor.Get() == CurrentSkinRoot())
            m_currentDescriptor = nullptr;
    } else if (name == u"Looks") {
        m_insideLooks = false;
    } else if (name == u"CreateParam") {
        if (m_insideCreateParam && m_currentCreateParams && m_createParamHasText)
            m_currentCreateParams->SetString(m_currentKey, WString(m_createParamText.c_str()));
        m_insideCreateParam = false;
        m_createParamText.clear();
        m_createParamHasText = false;
    } else if (name == u"CreateParamList") {
        if (m_currentDescriptor)
            m_currentDescriptor->SetCreateParams(m_currentCreateParams);
    }
}

LControlDescriptor* LControlFactory::CurrentSkinRoot() const {
    if (m_currentSkinIndex < 0 || static_cast<uint32_t>(m_currentSkinIndex) >= m_skins.GetCount())
        return nullptr;
    return m_skins.GetItem(static_cast<uint32_t>(m_currentSkinIndex))->Get();
}

void LControlFactory::StartSkin(const XMLAttributes& attributes) {
    RCPtr<LSkinDescriptor> skin = LSkinDescriptor::Create();
    attributes.GetString(u"Name", skin->name);
    if (m_currentDescriptor) {
        // The skin of the SubControl read last.
        const auto translation = m_fontTranslations.find(m_stagedFont.name);
        skin->fontName = translation == m_fontTranslations.end() ? m_stagedFont.name : translation->second;
        skin->fontSize = m_stagedFont.size;
        skin->fontStyle = m_stagedFont.style;
        skin->fontInheritsFromParent = m_stagedFont.inheritsFromParent;
        skin->fontSizeIsRelative = m_stagedFont.sizeIsRelative;
        WString listName;
        if (attributes.GetString(u"LookList", listName)) {
            skin->lookList = FindByName(m_lookLists, listName);
            if (!skin->lookList)
                Drop();
        }
    } else {
        attributes.GetString(u"FontName", skin->fontName);
        attributes.GetReal(u"FontSize", skin->fontSize);
        attributes.GetInteger(u"FontStyle", skin->fontStyle);
        RCPtr<LControlDescriptor> root =
            LControlDescriptor::Create(u"Application", m_applicationName, nullptr);
        m_skins.Add(root);
        m_currentSkinIndex = static_cast<int32_t>(m_skins.GetCount() - 1);
        m_currentDescriptor = root;
        m_fontTranslations.clear();
    }
    m_currentDescriptor->SetSkin(skin);
}

void LControlFactory::StartFontXLat(const XMLAttributes& attributes) {
    if (m_fontLocale != m_language)
        return;
    WString from;
    WString to;
    const RCPtr<LSkinDescriptor> skin = m_currentDescriptor ? m_currentDescriptor->GetSkin() : nullptr;
    if (!skin || !attributes.GetString(u"Name", from) || !attributes.GetString(u"XLat", to))
        return Drop();
    m_fontTranslations.emplace(from, to);
    if (skin->fontName == from)
        skin->fontName = to;
}

void LControlFactory::StartSubControl(const XMLAttributes& attributes) {
    WString className;
    WString name;
    if (!attributes.GetString(u"Class", className) || !attributes.GetString(u"Name", name))
        Raise(ErrorKind::Runtime, {"Bad Subcontrol Element"},
              {"OV::LControlFactory::XMLStartElement", kFactorySource, 1085});
    if (!m_currentDescriptor)
        return Drop();
    if (DepthOf(m_currentDescriptor.Get()) >= kMaxSubControlDepth)
        throw Exception<std::out_of_range>("SubControl elements are nested deeper than " +
                                           std::to_string(kMaxSubControlDepth));
    // Every value is read before anything is made, so that a bad one adds nothing.
    RCPtr<LLayoutDescriptor> layout = LLayoutDescriptor::Create();
    ReadLayout(attributes, m_currentDescriptor->GetClassName() == u"Application", *layout);
    StagedFont font;
    attributes.GetBoolean(u"FontInheritsFromParent", font.inheritsFromParent);
    attributes.GetString(u"FontName", font.name);
    if (attributes.GetReal(u"FontSize", font.size))
        attributes.GetBoolean(u"FontSizeIsRelative", font.sizeIsRelative);
    attributes.GetInteger(u"FontStyle", font.style);

    RCPtr<LControlDescriptor> descriptor =
        LControlDescriptor::Create(className, name, m_currentDescriptor.Get());
    descriptor->SetLayout(layout);
    m_currentDescriptor->AddChild(descriptor);
    m_currentDescriptor = descriptor;
    m_stagedFont = font;
}

void LControlFactory::StartLookList(const XMLAttributes& attributes) {
    WString name;
    int32_t count = 0;
    if (!attributes.GetString(u"Name", name) || !attributes.GetInteger(u"NumLooks", count))
        return Drop();
    if (count < 0 || count > kMaxLooks)
        attributes.RaiseOutOfRange(u"NumLooks");
    const RCPtr<LSkinDescriptor> skin = m_currentDescriptor ? m_currentDescriptor->GetSkin() : nullptr;
    if (const RCPtr<LookList> existing = FindByName(m_lookLists, name)) {
        // A list defined again: the skin takes the first one, and the entries here are ignored.
        if (skin)
            skin->lookList = existing;
        m_currentLookList = nullptr;
        return Drop();
    }
    m_currentLookList = RCPtr<LookList>(new LookList(static_cast<uint32_t>(count)));
    m_lookLists.emplace(name, m_currentLookList);
    if (skin)
        skin->lookList = m_currentLookList;
}

void LControlFactory::StartLookListEntry(const XMLAttributes& attributes) {
    WString name;
    int32_t index = 0;
    if (!m_currentLookList || !attributes.GetString(u"Name", name) || !attributes.GetWhole(u"Index", index))
        return Drop();
    const RCPtr<LLookDescriptor> look = FindByName(m_looks, name);
    if (!look || index < 0 || static_cast<uint32_t>(index) >= m_currentLookList->GetCount())
        return Drop();
    *m_currentLookList->GetItem(static_cast<uint32_t>(index)) = look;
}

void LControlFactory::StartClientPart(const XMLAttributes& attributes) {
    RCPtr<LDockedPart> docked = LDockedPart::Create();
    WString name;
    if (!m_currentLook || !attributes.GetString(u"Name", name) || !m_parts.contains(name) ||
        !attributes.GetInteger(u"OffsetLeft", docked->left) ||
        !attributes.GetInteger(u"OffsetTop", docked->top) ||
        !attributes.GetInteger(u"OffsetRight", docked->right) ||
        !attributes.GetInteger(u"OffsetBottom", docked->bottom))
        return Drop();
    docked->part = FindByName(m_parts, name);
    docked->edges = LDockedPart::kAllEdges;
    m_currentLook->SetClientPart(docked);
}

void LControlFactory::StartNonClientPart(const XMLAttributes& attributes) {
    RCPtr<LDockedPart> docked = LDockedPart::Create();
    WString name;
    if (!m_currentLook || !attributes.GetString(u"Name", name) || !m_parts.contains(name))
        return Drop();
    const struct {
        const char16_t* attribute;
        int32_t edge;
        int32_t* offset;
    } edges[] = {{u"OffsetLeft", LDockedPart::kLeft, &docked->left},
                 {u"OffsetTop", LDockedPart::kTop, &docked->top},
                 {u"OffsetRight", LDockedPart::kRight, &docked->right},
                 {u"OffsetBottom", LDockedPart::kBottom, &docked->bottom}};
    for (const auto& edge : edges) {
        if (attributes.GetInteger(edge.attribute, *edge.offset))
            docked->edges |= edge.edge;
    }
    attributes.GetInteger(u"Width", docked->width);
    attributes.GetInteger(u"Height", docked->height);
    docked->hasWidth = docked->width > 0;
    docked->hasHeight = docked->height > 0;
    docked->part = FindByName(m_parts, name);
    m_currentLook->nonClientParts.Add(docked);
}

void LControlFactory::StartTextProperties(const XMLAttributes& attributes) {
    TextProperties text;
    WString foreground;
    const bool complete = attributes.GetReal(u"TextLeftRel", text.leftRel) &&
                          attributes.GetReal(u"TextRightRel", text.rightRel) &&
                          attributes.GetReal(u"TextTopRel", text.topRel) &&
                          attributes.GetReal(u"TextBottomRel", text.bottomRel) &&
                          attributes.GetReal(u"TextHAlign", text.hAlign) &&
                          attributes.GetReal(u"TextVAlign", text.vAlign) &&
                          attributes.GetInteger(u"TextLeftAbs", text.leftAbs) &&
                          attributes.GetInteger(u"TextRightAbs", text.rightAbs) &&
                          attributes.GetInteger(u"TextTopAbs", text.topAbs) &&
                          attributes.GetInteger(u"TextBottomAbs", text.bottomAbs) &&
                          attributes.GetString(u"TextForegroundPart", foreground);
    if (!m_currentLook || !complete || !m_parts.contains(foreground))
        return Drop();
    m_currentLook->SetTextProperties(text, FindByName(m_parts, foreground));
}

void LControlFactory::StartPart(const XMLAttributes& attributes) {
    WString name;
    WString resize;
    int32_t width = 0;
    int32_t height = 0;
    if (!attributes.GetString(u"Name", name) || !attributes.GetInteger(u"Width", width) ||
        !attributes.GetInteger(u"Height", height) || !attributes.GetString(u"ResizeType", resize))
        return Drop();
    if (width < 0)
        attributes.RaiseOutOfRange(u"Width");
    if (height < 0)
        attributes.RaiseOutOfRange(u"Height");

    RCPtr<LVisualPartDescriptor> part = LVisualPartDescriptor::Create();
    part->name = name;
    part->resizeType = resize == u"Tile"     ? LVisualPartDescriptor::kTile
                       : resize == u"Center" ? LVisualPartDescriptor::kCenter
                                             : LVisualPartDescriptor::kStretch;
    WString file;
    const bool hasImage = attributes.GetString(u"ImageFile", file) && !file.IsEmpty();
    if (hasImage && attributes.GetInteger(u"ImageLocX", part->image.x) &&
        attributes.GetInteger(u"ImageLocY", part->image.y))
        part->image = {m_sourcePrefix + file.ToLower(), part->image.x, part->image.y, width, height};
    else if (hasImage)
        Drop();
    const bool image = !part->image.reference.IsEmpty();
    WString colorizerName;
    if (attributes.GetString(u"ColorizerName", colorizerName)) {
        part->colorizer = FindByName(m_colorizers, colorizerName);
        if (!part->colorizer)
            Drop();
    }
    if (image || part->colorizer) {
        attributes.GetReal(u"ColorizerAlphaMod", part->alphaFactor);
        if (attributes.GetString(u"ColorizerMaskFile", file)) {
            if (attributes.GetInteger(u"MaskLocX", part->mask.x) &&
                attributes.GetInteger(u"MaskLocY", part->mask.y))
                part->mask = {m_sourcePrefix + file, part->mask.x, part->mask.y, width, height};
            else
                Drop();
        }
    }
    part->width = width;
    part->height = height;
    // A colorizer part without a colorizer is defined with nothing behind it: it draws nothing.
    if (!m_parts.emplace(name, image || part->colorizer ? part : RCPtr<LVisualPartDescriptor>()).second)
        Drop();
}

void LControlFactory::StartColorizer(const XMLAttributes& attributes) {
    RCPtr<LColorizer> colorizer = LColorizer::Create();
    WString type;
    if (!attributes.GetString(u"Name", colorizer->name) || !attributes.GetString(u"ColorType", type) ||
        !attributes.GetColour(u"Color", colorizer->color))
        return Drop();
    // Every gradient value given is kept; the gradient takes effect only with all five.
    int gradientValues = attributes.GetColour(u"GradientEndColor", colorizer->gradientEndColor);
    gradientValues += attributes.GetReal(u"GradientStartX", colorizer->gradientStartX);
    gradientValues += attributes.GetReal(u"GradientStartY", colorizer->gradientStartY);
    gradientValues += attributes.GetReal(u"GradientEndX", colorizer->gradientEndX);
    gradientValues += attributes.GetReal(u"GradientEndY", colorizer->gradientEndY);
    const bool gradient = gradientValues == 5;
    if (gradient && type == u"LinearGradient")
        colorizer->type = LColorizer::kLinearGradient;
    else if (gradient && type == u"RadialGradient")
        colorizer->type = LColorizer::kRadialGradient;
    if (!m_colorizers.emplace(colorizer->name, colorizer).second)
        Drop();
}

RCPtr<LStringTable> LControlFactory::GetFrameworkStringTable() const {
    return GetStringTable(u"Framework");
}

RCPtr<LStringTable> LControlFactory::GetApplicationStringTable() const {
    return GetStringTable(WString(u"|") + m_applicationName);
}

RCPtr<LStringTable> LControlFactory::GetStringTable(const WString& identifier) const {
    const auto found = m_stringTables.find(identifier);
    if (found == m_stringTables.end())
        return RCPtr<LStringTable>();
    RCPtr<LStringTable> table = LStringTable::Create();
    for (const auto& [key, text] : found->second)
        table->SetString(key, text);
    return table;
}

RCPtr<LStringTable> LControlFactory::GetControlStringTable(const LControl* parent,
                                                           const WString& name) const {
    if (!parent)
        return GetStringTable(m_applicationName + u"|" + name);
    // A parent without a description has no class to name the table by.
    if (!parent->GetDescriptor())
        return RCPtr<LStringTable>();
    return GetStringTable(parent->GetDescriptor()->GetClassName() + u"|" + name);
}

OVRESULT LControlFactory::RegisterControlCreateFunction(const WString& className,
                                                        ControlCreateFunction createFunction) {
    m_createFunctions.emplace(className, createFunction);
    return S_OK;
}

OVRESULT LControlFactory::GetControlCreateFunction(const WString& className,
                                                   ControlCreateFunction& out) const {
    const auto found = m_createFunctions.find(className);
    if (found == m_createFunctions.end())
        Raise(ErrorKind::Runtime, {}, {"OV::LControlFactory::GetControlCreateFunction", kFactorySource, 51});
    out = found->second;
    return S_OK;
}

RCPtr<LControl>& LControlFactory::CreateControl(RCPtr<LControl>& out,
                                                const RCPtr<LControlDescriptor>& descriptor,
                                                const RCPtr<LControl>& parent) {
    out = nullptr;
    if (!descriptor)
        return out;
    if (!descriptor->GetCreateFunction()) {
        ControlCreateFunction createFunction = nullptr;
        GetControlCreateFunction(descriptor->GetClassName(), createFunction);
        descriptor->SetCreateFunction(createFunction);
    }
    if (const ControlCreateFunction createFunction = descriptor->GetCreateFunction())
        createFunction(out, parent, descriptor);
    return out;
}

RCPtr<LControlDescriptor> LControlFactory::FindControlDescriptor(const WString& name) const {
    const LControlDescriptor* root = CurrentSkinRoot();
    if (!root)
        return RCPtr<LControlDescriptor>();
    const LControlDescriptor::Children& children = root->GetChildren();
    for (uint32_t index = children.GetCount(); index-- > 0;) {
        const RCPtr<LControlDescriptor>& child = *children.GetItem(index);
        if (child && child->GetName() == name)
            return child;
    }
    return RCPtr<LControlDescriptor>();
}

RCPtr<LControl>& LControlFactory::CreateControlByName(RCPtr<LControl>& out, const WString& name,
                                                      const RCPtr<LRootWindow>& rootWindow) {
    out = nullptr;
    const RCPtr<LControlDescriptor> descriptor = FindControlDescriptor(name);
    if (!descriptor)
        return out;
    if (descriptor->GetLayout())
        descriptor->GetLayout()->visible = true;
    if (CreateControl(out, descriptor, RCPtr<LControl>()))
        out->SetRootWindow(rootWindow);
    return out;
}

RCPtr<LControlDescriptor>& LControlFactory::CloneControlDescriptor(RCPtr<LControlDescriptor>& out,
                                                                   const RCPtr<LControlDescriptor>& source,
                                                                   const RCPtr<LLayoutDescriptor>& layout,
                                                                   const WString& name) const {
    out = source ? source->Copy() : RCPtr<LControlDescriptor>();
    if (out) {
        out->SetName(name);
        out->SetLayout(layout);
    }
    return out;
}

OVRESULT LControlFactory::ApplySkinToControl(const RCPtr<LControl>& control) const {
    if (!control)
        return E_FAIL;
    const RCPtr<LControlDescriptor> descriptor = FindControlDescriptor(control->GetName());
    if (!descriptor)
        return E_FAIL;
    return control->ApplyDescriptor(descriptor);
}

bool LControlFactory::GetSkinFont(WString& name, float& size, int32_t& style) const {
    const LControlDescriptor* root = CurrentSkinRoot();
    const LSkinDescriptor* skin = root ? root->GetSkin().Get() : nullptr;
    if (!skin)
        return true;
    bool wroteNone = true;
    if (!skin->fontName.IsEmpty()) {
        name = skin->fontName;
        wroteNone = false;
    }
    if (skin->fontSize >= 1) {
        size = skin->fontSize;
        wroteNone = false;
    }
    if (skin->fontStyle != -1) {
        style = skin->fontStyle;
        wroteNone = false;
    }
    return wroteNone;
}

RCPtr<LColorizer> LControlFactory::FindColorizer(const WString& name) const {
    return FindByName(m_colorizers, name);
}

RCPtr<LVisualPartDescriptor> LControlFactory::FindPart(const WString& name) const {
    return FindByName(m_parts, name);
}

RCPtr<LLookDescriptor> LControlFactory::FindLook(const WString& name) const {
    return FindByName(m_looks, name);
}

RCPtr<LookList> LControlFactory::FindLookList(const WString& name) const {
    return FindByName(m_lookLists, name);
}

} // namespace OV
