/*
 * Fills the factory from XML documents and turns the result into controls. LoadStringsAndSkins
 * fixes the source prefix, reads the two string-table documents and then the skin. The readers are
 * friends and write straight into the factory's maps, which the lookups below then search.
 * CreateControlByName runs the other way: it finds a description in the current skin, gets the
 * create function of its class and calls it. Create functions therefore have to be registered, and
 * a skin loaded, before controls are made.
 */
#include "OVFramework/ControlBase/ControlFactory.h"

#include "OVFramework/ControlBase/SkinReader.h"
#include "OVFramework/ControlBase/StringTableReader.h"
#include "OVFramework/System/DebugOutput.h"

#include <initializer_list>

namespace OV {
namespace {

constexpr int32_t kEnglish = 0x0009;

// The languages that share the traditional Chinese texts of 0x7C04.
int32_t SecondPassLanguage(int32_t language) {
    // These three would otherwise be masked to 0x04 and miss the texts stored under 0x7C04.
    if (language == 0x0404 || language == 0x0C04 || language == 0x1404)
        return 0x7C04;
    // Keeps the low byte: 0x0407 becomes 0x07. For 0x0409 the result is 0x09, the same as
    // kEnglish, so the second and third pass then ask for the same language.
    return language & 0xFF;
}

// Uses find, so a lookup never adds an entry. A null answer means either an unknown name or a name
// stored with a null pointer.
template <class T>
RCPtr<T> FindByName(const std::map<WString, RCPtr<T>>& map, const WString& name) {
    const auto found = map.find(name);
    return found == map.end() ? RCPtr<T>() : found->second;
}

} // namespace

LControlFactory::LControlFactory(const WString& applicationName) : m_applicationName(applicationName) {}

OVRESULT LControlFactory::LoadStringTables(const WString& applicationSource, const WString& frameworkSource,
                                           int32_t language) {
    XMLDocument documents[2];
    // Index 0 is the application document and index 1 the framework document in all three arrays.
    bool present[2] = {};
    const WString* sources[2] = {&applicationSource, &frameworkSource};
    for (int index = 0; index < 2; ++index) {
        std::string reason;
        const OVRESULT result = ReadXMLDocument(*sources[index], documents[index], reason);
        if (Failed(result))
            DebugOutput::Narrow() << sources[index]->ToUTF8().GetBuffer() << ": " << reason << std::endl;
        // Only lack of memory ends the loading. With other failures the slot stays marked as
        // absent, so one unreadable document does not keep the other from being read.
        if (result == E_OUTOFMEMORY)
            return E_OUTOFMEMORY;
        present[index] = Succeeded(result);
    }
    return LoadStringTableDocuments(present[0] ? &documents[0] : nullptr,
                                    present[1] ? &documents[1] : nullptr, language);
}

OVRESULT LControlFactory::LoadStringTableDocuments(const XMLDocument* application,
                                                   const XMLDocument* framework, int32_t language) {
    // Answers the language the document settled on. A missing document answers the last language
    // of its list, which is 0x0009 in both calls below.
    const auto readPasses = [this](const XMLDocument* document, std::initializer_list<int32_t> languages) {
        return document ? StringTableReader(*this, *document).ReadPasses(languages) : *(languages.end() - 1);
    };
    // For 0x0407 the passes are 0x0407, 0x07 and 0x09. The framework call must come second because
    // it starts from the language settled here: if the application document settles on 0x07, the
    // framework is read in 0x07 and 0x09, and if it is missing, in 0x09 only.
    m_language = readPasses(application, {language, SecondPassLanguage(language), kEnglish});
    m_language = readPasses(framework, {m_language, kEnglish});
    return S_OK;
}

OVRESULT LControlFactory::LoadStringsAndSkins(const WString& folder, int32_t language) {
    const bool embedded = folder == u"::";
    // Set before anything is read and kept even if the loading fails. The folder "Skins/Blue"
    // gives the prefix "Skins/Blue/" and so the source "Skins/Blue/StringTables.xml".
    m_sourcePrefix = embedded ? folder : folder + u"/";
    const OVRESULT result = embedded ? LoadStringTables(u"::APP_STRINGS", u"::FRAMEWORK_STRINGS", language)
                                     : LoadStringTables(m_sourcePrefix + u"StringTables.xml",
                                                        m_sourcePrefix + u"FrameworkStrings.xml", language);
    // Missing or malformed string tables do not get here as a failure, so the skin is still loaded
    // without them.
    if (Failed(result))
        return result;
    return LoadSkins(embedded ? WString(u"::APP_SKINS") : m_sourcePrefix + u"Skins.xml");
}

OVRESULT LControlFactory::LoadSkins(const WString& source) {
    XMLDocument document;
    std::string reason;
    const OVRESULT result = ReadXMLDocument(source, document, reason);
    // A document that could not be read has no line number to report, and the current skin index
    // stays as it was. Parse failures are reported by LoadSkinDocument instead.
    if (Failed(result)) {
        DebugOutput::Narrow() << source.ToUTF8().GetBuffer() << ": " << reason << std::endl;
        return result;
    }
    return LoadSkinDocument(document);
}

OVRESULT LControlFactory::LoadSkinDocument(const XMLDocument& document) {
    const OVRESULT result = ParseXML(document.bytes.data(), document.bytes.size());
    if (Failed(result))
        ReportParseError(document.source);
    // Reset after a failed parse too, since skins defined before the fault stay usable. With no
    // skins at all, index 0 is harmless because CurrentSkinRoot checks the range.
    m_currentSkinIndex = 0;
    return result;
}

OVRESULT LControlFactory::ParseXML(const void* bytes, size_t length) {
    // Each document gets a reader of its own, so no reader state carries over; what it defines
    // lives on in the factory.
    return SkinReader(*this).Read(bytes, length);
}

void LControlFactory::ReadApplicationElement(const WString& name, const XMLAttributes& attributes) {
    // Read into a local first, so that an element without a Name leaves the current name alone.
    // The name is part of the table identifiers built below, so a change here redirects later
    // string-table lookups.
    WString applicationName;
    if (name == u"Application" && attributes.GetString(u"Name", applicationName))
        m_applicationName = applicationName;
}

void LControlFactory::StoreParseError(const WString& reason, int32_t line) {
    m_lastParseError = reason;
    m_lastParseErrorLine = line;
}

void LControlFactory::ReportParseError(const WString& source) const {
    // The line and reason are those of the latest stored error, so this has to run before another
    // document is parsed. The UTF-8 temporaries live until the end of the statement, which keeps
    // their buffers valid while they are written.
    DebugOutput::Narrow() << source.ToUTF8().GetBuffer() << ":" << m_lastParseErrorLine << ": "
                          << m_lastParseError.ToUTF8().GetBuffer() << std::endl;
}

LControlDescriptor* LControlFactory::CurrentSkinRoot() const {
    // The range is checked here because SetCurrentSkinIndex accepts any number. Callers must
    // expect null, for example before a skin is loaded.
    if (m_currentSkinIndex < 0 || static_cast<uint32_t>(m_currentSkinIndex) >= m_skins.GetCount())
        return nullptr;
    return m_skins.GetItem(static_cast<uint32_t>(m_currentSkinIndex))->Get();
}

RCPtr<LStringTable> LControlFactory::GetFrameworkStringTable() const {
    return GetStringTable(u"Framework");
}

RCPtr<LStringTable> LControlFactory::GetApplicationStringTable() const {
    // For an application named "Demo" the identifier is "|Demo".
    return GetStringTable(WString(u"|") + m_applicationName);
}

RCPtr<LStringTable> LControlFactory::GetStringTable(const WString& identifier) const {
    const auto found = m_stringTables.find(identifier);
    if (found == m_stringTables.end())
        return RCPtr<LStringTable>();
    // Built anew for each call, so changes a caller makes to its table do not reach
    // m_stringTables. An identifier that is defined without texts gives an empty table, not null.
    RCPtr<LStringTable> table = LStringTable::Create();
    for (const auto& [key, text] : found->second)
        table->SetString(key, text);
    return table;
}

RCPtr<LStringTable> LControlFactory::GetControlStringTable(const LControl* parent,
                                                           const WString& name) const {
    // With the application "Demo" and the name "Main" this looks up "Demo|Main"; below a parent of
    // class "Panel" it would be "Panel|Main".
    if (!parent)
        return GetStringTable(m_applicationName + u"|" + name);
    // A parent without a description has no class to name the table by.
    if (!parent->GetDescriptor())
        return RCPtr<LStringTable>();
    return GetStringTable(parent->GetDescriptor()->GetClassName() + u"|" + name);
}

OVRESULT LControlFactory::RegisterControlCreateFunction(const WString& className,
                                                        ControlCreateFunction createFunction) {
    // emplace leaves an existing entry untouched, and the result is S_OK in that case too, so the
    // caller is not told that its function was not taken.
    m_createFunctions.emplace(className, createFunction);
    return S_OK;
}

OVRESULT LControlFactory::GetControlCreateFunction(const WString& className,
                                                   ControlCreateFunction& out) const {
    const auto found = m_createFunctions.find(className);
    // Raise has to leave the function here, as the next statement dereferences found.
    if (found == m_createFunctions.end())
        Raise(ErrorKind::Runtime, {}, {"OV::LControlFactory::GetControlCreateFunction", kSource, 51});
    out = found->second;
    return S_OK;
}

RCPtr<LControl>& LControlFactory::CreateControl(RCPtr<LControl>& out,
                                                const RCPtr<LControlDescriptor>& descriptor,
                                                const RCPtr<LControl>& parent) {
    // Emptied before parent is used, so out and parent must not be the same variable. A caller
    // sees an empty out on the paths that create nothing.
    out = nullptr;
    if (!descriptor)
        return out;
    // The lookup by class name happens once per description; later controls made from it use the
    // stored function.
    if (!descriptor->GetCreateFunction()) {
        ControlCreateFunction createFunction = nullptr;
        GetControlCreateFunction(descriptor->GetClassName(), createFunction);
        descriptor->SetCreateFunction(createFunction);
    }
    // A null function can have been registered, in which case out stays empty and nothing is
    // raised.
    if (const ControlCreateFunction createFunction = descriptor->GetCreateFunction())
        createFunction(out, parent, descriptor);
    return out;
}

RCPtr<LControlDescriptor> LControlFactory::FindControlDescriptor(const WString& name) const {
    const LControlDescriptor* root = CurrentSkinRoot();
    if (!root)
        return RCPtr<LControlDescriptor>();
    const LControlDescriptor::Children& children = root->GetChildren();
    // Counts down so that the last of equal names wins; the test before the decrement lets the
    // unsigned index stop at 0 and skips an empty list. Only direct children of the root are
    // searched, not deeper descriptions.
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
    // Has to precede the creation, which works from this description. The flag is set in the
    // skin's own layout object, so it also holds for controls made from it later.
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
    // Works on a copy so that the new name and layout do not alter the source description.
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
    // The match is by name alone, among the top-level descriptions of the current skin.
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
    // Values the skin does not give are left untouched, so the caller can put its defaults in
    // first. A skin with an empty name, size 12 and style -1 changes only size and answers false.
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
