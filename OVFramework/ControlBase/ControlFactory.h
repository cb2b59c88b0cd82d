#pragma once

#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/ControlBase/ControlDescriptor.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/ControlBase/XMLAttributes.h"
#include "OVFramework/ControlBase/XMLDocument.h"
#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Utilities/Storage/LStringTable.h"
#include "OVFramework/Utilities/Storage/StringT.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace OV {

// Reads the skin and string-table documents and owns what they define, and turns class names into controls.
// One factory serves the application for its whole run, on the UI thread only.
class LControlFactory : public virtual LRefCountedObject {
public:
    // Texts of one table identifier, by key.
    using TextMap = std::map<WString, WString>;

    // Limits on what a skin may ask for, so that an edited skin cannot make the program allocate without
    // bound or recurse without bound when it builds and releases a control tree.
    static constexpr int32_t kMaxLooks = 1024;
    static constexpr int32_t kMaxSubControlDepth = 64;

    explicit LControlFactory(const WString& applicationName);

    // The string tables and the skin of a folder: "::" reads the program's documents "APP_STRINGS",
    // "FRAMEWORK_STRINGS" and "APP_SKINS"; any other folder its "StringTables.xml", "FrameworkStrings.xml"
    // and "Skins.xml". The folder ("::", or the folder and "/") becomes the prefix of the skin's image
    // references. Answers the string tables' failure, else the skin's result.
    OVRESULT LoadStringsAndSkins(const WString& folder, int32_t language);

    // Reads a skin document (a source as ReadXMLDocument takes it) and adds what it defines; the current skin
    // is 0 afterwards. A later definition of a name defined before is ignored. E_FAIL for a document that is
    // missing, empty, malformed or refused; what it defined before the fault stays, and one debug line names
    // the source, the line and the reason. E_OUTOFMEMORY when the document does not fit in memory.
    OVRESULT LoadSkins(const WString& source);
    // The same over a document read already.
    OVRESULT LoadSkinDocument(const XMLDocument& document);

    // Reads both string-table documents (sources as ReadXMLDocument takes them) in the language passes: the
    // application document in language, then its primary language (0x7C04 for the traditional Chinese
    // languages), then 0x0009; the framework document in the language the application document settled on,
    // then 0x0009. The first pass that takes a text settles a document's language; the later passes still
    // fill keys that no earlier pass filled, so that English stands in for a missing translation. A document
    // that cannot be read or parsed leaves one line on the debug output. Answers 0 whatever the documents
    // held; E_OUTOFMEMORY when a document does not fit in memory.
    OVRESULT LoadStringTables(const WString& applicationSource, const WString& frameworkSource,
                              int32_t language);
    // The same over documents read already; a null document is a missing one.
    OVRESULT LoadStringTableDocuments(const XMLDocument* application, const XMLDocument* framework,
                                      int32_t language);

    // Reads the bytes of a skin document, handed to Expat in one piece, which detects UTF-8 and UTF-16 from
    // the byte-order mark and the declaration; the document's first element is skipped whatever its name.
    // E_FAIL for a document that is empty, malformed, larger than Expat takes, or that a handler refused; the
    // last parse error then holds the reason and its line.
    OVRESULT ParseXML(const void* bytes, size_t length);

    // New tables holding copies of the texts of one identifier ("Framework", "|" and the application name, or
    // any other); empty pointers when no document defined the identifier.
    RCPtr<LStringTable> GetFrameworkStringTable() const;
    RCPtr<LStringTable> GetApplicationStringTable() const;
    RCPtr<LStringTable> GetStringTable(const WString& identifier) const;

    // The table of a control: the class of the parent's description, "|" and the name; for a control without
    // parent the application name, "|" and the name. Null when no document defined it.
    RCPtr<LStringTable> GetControlStringTable(const LControl* parent, const WString& name) const;

    // A class name registered before keeps its first function. Answers 0.
    OVRESULT RegisterControlCreateFunction(const WString& className, ControlCreateFunction createFunction);
    // Answers 0; raises a runtime error when no class of that name is registered.
    OVRESULT GetControlCreateFunction(const WString& className, ControlCreateFunction& out) const;
    // Makes the control of the description as a child of parent through its class's create function, which
    // the description keeps once it is found. Raises for an unknown class, each time again.
    RCPtr<LControl>& CreateControl(RCPtr<LControl>& out, const RCPtr<LControlDescriptor>& descriptor,
                                   const RCPtr<LControl>& parent);
    // The top-level description of that name in the current skin (the last of equal names); null when there
    // is none or no current skin.
    RCPtr<LControlDescriptor> FindControlDescriptor(const WString& name) const;
    // Makes the top-level control of that name, visible, without parent, and hands it the root window; out
    // is empty when the current skin has no such description.
    RCPtr<LControl>& CreateControlByName(RCPtr<LControl>& out, const WString& name,
                                         const RCPtr<LRootWindow>& rootWindow);
    // A copy of the description with the new name and layout rules; its children are shared.
    RCPtr<LControlDescriptor>& CloneControlDescriptor(RCPtr<LControlDescriptor>& out,
                                                      const RCPtr<LControlDescriptor>& source,
                                                      const RCPtr<LLayoutDescriptor>& layout,
                                                      const WString& name) const;
    // Applies the current skin's top-level description of the control's name to it and answers its
    // ApplyDescriptor; E_FAIL for no control or no such description.
    OVRESULT ApplySkinToControl(const RCPtr<LControl>& control) const;
    // Writes the current skin's font settings that it gives: a name that is not empty, a size of 1 or more, a
    // style other than -1. True when it wrote none.
    bool GetSkinFont(WString& name, float& size, int32_t& style) const;

    // The roots of the skins in document order, and the one in use.
    const LControlDescriptor::Children& GetSkins() const { return m_skins; }
    int32_t GetCurrentSkinIndex() const { return m_currentSkinIndex; }
    void SetCurrentSkinIndex(int32_t index) { m_currentSkinIndex = index; }
    // The definitions by name; null when the name is not defined (a colorizer part without a colorizer is
    // defined as null too).
    RCPtr<LColorizer> FindColorizer(const WString& name) const;
    RCPtr<LVisualPartDescriptor> FindPart(const WString& name) const;
    RCPtr<LLookDescriptor> FindLook(const WString& name) const;
    RCPtr<LookList> FindLookList(const WString& name) const;
    // How many elements the last skin document dropped without a word: a required attribute missing, a name
    // not defined or defined before, an index out of range, an element out of its place.
    int32_t GetDroppedElementCount() const { return m_droppedElements; }
    const WString& GetDocumentSourcePrefix() const { return m_sourcePrefix; }

    const WString& GetApplicationName() const { return m_applicationName; }
    // The language of the last pass as the documents settled it.
    int32_t GetLanguage() const { return m_language; }
    const WString& GetLastParseError() const { return m_lastParseError; }
    int32_t GetLastParseErrorLine() const { return m_lastParseErrorLine; }

private:
    friend class SkinReader;
    friend class StringTableReader;

    // Where the factory's errors say they come from.
    static constexpr std::string_view kSource = "ControlBase\\ControlFactory";

    // An Application element names the application, in either kind of document.
    void ReadApplicationElement(const WString& name, const XMLAttributes& attributes);
    void StoreParseError(const WString& reason, int32_t line);
    // One line "<source>:<line>: <text>" on the debug output for a document that failed.
    void ReportParseError(const WString& source) const;
    // The root of the current skin; null when the index is outside the skins.
    LControlDescriptor* CurrentSkinRoot() const;

    WString m_applicationName;
    int32_t m_language = 0;
    WString m_sourcePrefix;

    LControlDescriptor::Children m_skins;
    int32_t m_currentSkinIndex = 0;
    std::map<WString, ControlCreateFunction> m_createFunctions;

    std::map<WString, TextMap> m_stringTables;

    // Definitions by name; the first definition of a name stays.
    std::map<WString, RCPtr<LColorizer>> m_colorizers;
    std::map<WString, RCPtr<LVisualPartDescriptor>> m_parts;
    std::map<WString, RCPtr<LLookDescriptor>> m_looks;
    std::map<WString, RCPtr<LookList>> m_lookLists;

    int32_t m_droppedElements = 0;
    WString m_lastParseError;
    int32_t m_lastParseErrorLine = 0;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LControlFactory);
