/*
 * Turns the elements of a skin document into descriptors, looks, parts and colorizers in the
 * factory's tables. The parser calls StartElement and EndElement, which keep the current
 * descriptor, look, look list and parameter table in members, so an element's meaning depends on
 * what was read before it. Names are looked up at the moment they are met: colorizers must precede
 * the parts that use them, parts the looks, and looks the entries of look lists. An incomplete or
 * unresolved element is mostly counted by Drop and reading goes on, while a few bad values end in
 * an error.
 */
#include "OVFramework/ControlBase/SkinReader.h"

#include <stdexcept>
#include <string_view>

namespace OV {
namespace {

// The codes of the position and size references; any other text names a sibling.
int32_t PositionReference(const WString& text) {
    if (text == u"Parent" || text == u"Screen")
        return LLayoutDescriptor::kPositionFrame0;
    if (text == u"Client" || text == u"Active Window")
        return LLayoutDescriptor::kPositionFrame1;
    return LLayoutDescriptor::kPositionSibling;
}

// Only sizes know "Self". Every other text goes through PositionReference, and the two frame codes
// are passed on unchanged, so they must mean the same frames in a size rule as in a position rule.
int32_t SizeReference(const WString& text) {
    if (text == u"Self")
        return LLayoutDescriptor::kSizeFixed;
    const int32_t position = PositionReference(text);
    return position == LLayoutDescriptor::kPositionSibling ? LLayoutDescriptor::kSizeSibling : position;
}

// The axis letter is the prefix of each attribute name: u'X' reads XPlacementAnchor,
// XPositionToControl, XPositionRel and XPositionAbs. The results of the reads are not counted, so
// a rule may be given in part.
void ReadPositionRule(const XMLAttributes& attributes, char16_t axis, LLayoutDescriptor::PositionRule& rule) {
    const std::u16string a(1, axis);
    attributes.GetReal((a + u"PlacementAnchor").c_str(), rule.anchor);
    // The reference code is derived only when the attribute is there; otherwise the rule keeps the
    // reference it was created with.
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
    // A limit knows no frame codes: any text but "Self" marks it as named, "Parent" included, and
    // the text itself stays in referenceName.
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
    // A given but unknown value means clipping, while a missing attribute leaves the descriptor's
    // own setting. "Wrap" exists for the X axis only; on the Y axis it falls to kClip.
    if (attributes.GetString(u"TextOverflowXType", overflow))
        layout.textOverflowX = overflow == u"Expand" ? LLayoutDescriptor::kExpand
                               : overflow == u"Wrap" ? LLayoutDescriptor::kWrap
                                                     : LLayoutDescriptor::kClip;
    if (attributes.GetString(u"TextOverflowYType", overflow))
        layout.textOverflowY = overflow == u"Expand" ? LLayoutDescriptor::kExpand : LLayoutDescriptor::kClip;
}

// Counts the steps up to the root: 0 for null or for a skin root, 1 for a SubControl directly
// below that root.
int32_t DepthOf(const LControlDescriptor* descriptor) {
    int32_t depth = 0;
    for (; descriptor && descriptor->GetParent(); descriptor = descriptor->GetParent())
        ++depth;
    return depth;
}

} // namespace

SkinReader::SkinReader(LControlFactory& factory) : m_factory(factory) {}

// The drop count is handed over on failure as well as on success. The counter and the current
// objects are not reset here, so each document needs its own reader.
OVRESULT SkinReader::Read(const void* bytes, size_t length) {
    const OVRESULT result = Parse(bytes, length);
    m_factory.m_droppedElements = m_droppedElements;
    if (Failed(result))
        m_factory.StoreParseError(GetError(), GetErrorLine());
    return result;
}

void SkinReader::CharacterData(const WString& text) {
    if (m_insideCreateParam && m_currentCreateParams) {
        // Expat splits a value at line breaks and entities: the pieces are joined, not replaced.
        m_createParamText += text.GetView();
        m_createParamHasText = true;
    }
}

// The dispatch is flat: it looks at the element's name, not at its parent, and relies on the
// members for context. Names not listed here go only to ReadApplicationElement.
void SkinReader::StartElement(const WString& name, const XMLAttributes& attributes) {
    m_factory.ReadApplicationElement(name, attributes);
    if (name == u"Looks") {
        m_insideLooks = true;
    } else if (name == u"Skin") {
        StartSkin(attributes);
    } else if (name == u"FontLocale") {
        int32_t locale = 0;
        // The locale stays in force for the FontXLat elements that follow, until another
        // FontLocale replaces it.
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
        // Without an ID, m_insideCreateParam stays false, so CharacterData skips the text and the
        // end tag stores nothing.
        if (attributes.GetString(u"ID", m_createParamKey)) {
            m_insideCreateParam = true;
            m_createParamText.clear();
            m_createParamHasText = false;
        } else {
            Drop();
        }
    } else if (name == u"LookList") {
        StartLookList(attributes);
    } else if (name == u"LookLists") {
        // With no current descriptor, the lists that follow are entered in the factory's table
        // without being attached to the skin of the control read last.
        m_currentDescriptor = nullptr;
    } else if (name == u"Look") {
        // The same element name has two uses: inside Looks it defines a look, elsewhere it puts a
        // defined look into a slot of the current look list.
        if (m_insideLooks)
            StartLook(attributes);
        else
            StartLookListEntry(attributes);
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

void SkinReader::EndElement(const WString& name) {
    if (name == u"SubControl") {
        // Nothing is current when the start tag was ignored.
        if (!m_currentDescriptor)
            return;
        // The children are complete only at the end tag, so they are sorted here and not as they
        // are added. Stepping to the parent afterwards undoes the step down made by
        // StartSubControl.
        m_currentDescriptor->SortChildrenByLayoutOrder();
        m_currentDescriptor = RCPtr<LControlDescriptor>(m_currentDescriptor->GetParent());
    } else if (name == u"Skin") {
        // The end tag of a control's own Skin comes here too. Only the skin root is let go, so
        // that a control stays current for the rest of its SubControl element.
        if (m_currentDescriptor && m_currentDescriptor == m_skinRoot)
            m_currentDescriptor = nullptr;
    } else if (name == u"Looks") {
        m_insideLooks = false;
    } else if (name == u"CreateParam") {
        // A parameter with an ID but no text gets no entry at all, rather than an empty one.
        if (m_insideCreateParam && m_currentCreateParams && m_createParamHasText)
            m_currentCreateParams->SetString(m_createParamKey, WString(m_createParamText.c_str()));
        m_insideCreateParam = false;
        m_createParamText.clear();
        m_createParamHasText = false;
    } else if (name == u"CreateParamList") {
        // The table is attached at the end of the list, to the control that is current then.
        // Without one, the parameters reach no descriptor.
        if (m_currentDescriptor)
            m_currentDescriptor->SetCreateParams(m_currentCreateParams);
    }
}

// One element name serves two purposes, told apart by m_currentDescriptor: with nothing current it
// opens a new top-level skin, otherwise it describes the current control.
void SkinReader::StartSkin(const XMLAttributes& attributes) {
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
        // A skin without the attribute is complete as it is. A name that is not found counts as a
        // drop, but the skin is still set, with a null list.
        if (attributes.GetString(u"LookList", listName)) {
            skin->lookList = m_factory.FindLookList(listName);
            if (!skin->lookList)
                Drop();
        }
    } else {
        attributes.GetString(u"FontName", skin->fontName);
        attributes.GetReal(u"FontSize", skin->fontSize);
        attributes.GetInteger(u"FontStyle", skin->fontStyle);
        // StartSubControl recognises a top-level parent by the class name "Application", so the
        // text here and the one compared there must stay the same.
        RCPtr<LControlDescriptor> root =
            LControlDescriptor::Create(u"Application", m_factory.m_applicationName, nullptr);
        // The root enters the factory before its content is read, which is why a skin cut short by
        // a fault remains there with the controls read so far.
        m_factory.m_skins.Add(root);
        m_skinRoot = root;
        m_currentDescriptor = root;
        // Translations hold for one top-level skin and must not reach the fonts of the next.
        m_fontTranslations.clear();
    }
    m_currentDescriptor->SetSkin(skin);
}

void SkinReader::StartFontXLat(const XMLAttributes& attributes) {
    // A translation for another language is normal in a document, so it is passed over without
    // being counted.
    if (m_fontLocale != m_factory.m_language)
        return;
    WString from;
    WString to;
    const RCPtr<LSkinDescriptor> skin = m_currentDescriptor ? m_currentDescriptor->GetSkin() : nullptr;
    if (!skin || !attributes.GetString(u"Name", from) || !attributes.GetString(u"XLat", to))
        return Drop();
    // The first translation of a name is kept for the controls to come. The current skin took its
    // font before this element was read, so its name is replaced directly.
    m_fontTranslations.emplace(from, to);
    if (skin->fontName == from)
        skin->fontName = to;
}

void SkinReader::StartSubControl(const XMLAttributes& attributes) {
    WString className;
    WString name;
    // A missing Class or Name is raised as an error instead of being dropped, and this is checked
    // even where no skin is open.
    if (!attributes.GetString(u"Class", className) || !attributes.GetString(u"Name", name))
        Raise(ErrorKind::Runtime, {"Bad Subcontrol Element"},
              {"OV::LControlFactory::XMLStartElement", LControlFactory::kSource, 1085});
    if (!m_currentDescriptor)
        return Drop();
    // The depth is that of the parent, so the new control may lie at kMaxSubControlDepth but not
    // below it. With a limit of 3, a parent at depth 2 is accepted and one at depth 3 is refused.
    if (DepthOf(m_currentDescriptor.Get()) >= LControlFactory::kMaxSubControlDepth)
        throw Exception<std::out_of_range>("SubControl elements are nested deeper than " +
                                           std::to_string(LControlFactory::kMaxSubControlDepth));
    // Every value is read before anything is made, so that a bad one adds nothing.
    RCPtr<LLayoutDescriptor> layout = LLayoutDescriptor::Create();
    ReadLayout(attributes, m_currentDescriptor->GetClassName() == u"Application", *layout);
    StagedFont font;
    attributes.GetBoolean(u"FontInheritsFromParent", font.inheritsFromParent);
    attributes.GetString(u"FontName", font.name);
    // The relative flag says how to take the size, so it is read only when a size is given.
    if (attributes.GetReal(u"FontSize", font.size))
        attributes.GetBoolean(u"FontSizeIsRelative", font.sizeIsRelative);
    attributes.GetInteger(u"FontStyle", font.style);

    RCPtr<LControlDescriptor> descriptor =
        LControlDescriptor::Create(className, name, m_currentDescriptor.Get());
    descriptor->SetLayout(layout);
    // The new control becomes current only after it is linked to its parent. From here on, nested
    // SubControls, Skin and CreateParamList elements apply to it, until EndElement steps back.
    m_currentDescriptor->AddChild(descriptor);
    m_currentDescriptor = descriptor;
    m_stagedFont = font;
}

void SkinReader::StartLookList(const XMLAttributes& attributes) {
    WString name;
    int32_t count = 0;
    if (!attributes.GetString(u"Name", name) || !attributes.GetInteger(u"NumLooks", count))
        return Drop();
    // The count sets the size of the new list, so it is checked before the list is made. Zero is
    // accepted and gives a list in which every entry is dropped.
    if (count < 0 || count > LControlFactory::kMaxLooks)
        attributes.RaiseOutOfRange(u"NumLooks");
    const RCPtr<LSkinDescriptor> skin = m_currentDescriptor ? m_currentDescriptor->GetSkin() : nullptr;
    if (const RCPtr<LookList> existing = m_factory.FindLookList(name)) {
        // A list defined again: the skin takes the first one, and the entries here are ignored.
        if (skin)
            skin->lookList = existing;
        // Clearing the current list makes StartLookListEntry drop each entry that follows: a
        // repeated list with three entries adds four to the count.
        m_currentLookList = nullptr;
        return Drop();
    }
    m_currentLookList = RCPtr<LookList>(new LookList(static_cast<uint32_t>(count)));
    // The table, the skin and m_currentLookList share one list object, which is entered here
    // before its entries are read. Looks put in later are therefore seen by all of them.
    m_factory.m_lookLists.emplace(name, m_currentLookList);
    if (skin)
        skin->lookList = m_currentLookList;
}

void SkinReader::StartLookListEntry(const XMLAttributes& attributes) {
    WString name;
    int32_t index = 0;
    if (!m_currentLookList || !attributes.GetString(u"Name", name) || !attributes.GetWhole(u"Index", index))
        return Drop();
    const RCPtr<LLookDescriptor> look = m_factory.FindLook(name);
    // Valid indexes run from 0 to the count minus one: a list of 3 takes 0, 1 and 2. The negative
    // test comes before the cast, which would turn -1 into a huge unsigned number. An index given
    // twice keeps the later look.
    if (!look || index < 0 || static_cast<uint32_t>(index) >= m_currentLookList->GetCount())
        return Drop();
    *m_currentLookList->GetItem(static_cast<uint32_t>(index)) = look;
}

void SkinReader::StartLook(const XMLAttributes& attributes) {
    WString lookName;
    if (!attributes.GetString(u"Name", lookName))
        return Drop();
    m_currentLook = LLookDescriptor::Create();
    m_currentLook->name = lookName;
    // A look defined again is filled but not found by its name.
    if (!m_factory.m_looks.emplace(lookName, m_currentLook).second)
        Drop();
}

void SkinReader::StartClientPart(const XMLAttributes& attributes) {
    RCPtr<LDockedPart> docked = LDockedPart::Create();
    WString name;
    // The part is tested with contains and not by its pointer, because StartPart may enter a name
    // with a null part, and such a name is valid here. All four offsets are required, since a
    // client part is docked to all edges.
    if (!m_currentLook || !attributes.GetString(u"Name", name) || !m_factory.m_parts.contains(name) ||
        !attributes.GetInteger(u"OffsetLeft", docked->left) ||
        !attributes.GetInteger(u"OffsetTop", docked->top) ||
        !attributes.GetInteger(u"OffsetRight", docked->right) ||
        !attributes.GetInteger(u"OffsetBottom", docked->bottom))
        return Drop();
    docked->part = m_factory.FindPart(name);
    docked->edges = LDockedPart::kAllEdges;
    m_currentLook->SetClientPart(docked);
}

void SkinReader::StartNonClientPart(const XMLAttributes& attributes) {
    RCPtr<LDockedPart> docked = LDockedPart::Create();
    WString name;
    if (!m_currentLook || !attributes.GetString(u"Name", name) || !m_factory.m_parts.contains(name))
        return Drop();
    // Each row ties an attribute to its edge bit and to the field that takes the offset. Unlike
    // for a client part, offsets are optional, and an edge counts as docked only if its offset is
    // given: OffsetLeft and OffsetTop alone add kLeft and kTop. An offset of 0 still docks.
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
    // A width or height of zero or less is treated as not given.
    docked->hasWidth = docked->width > 0;
    docked->hasHeight = docked->height > 0;
    docked->part = m_factory.FindPart(name);
    m_currentLook->nonClientParts.Add(docked);
}

void SkinReader::StartTextProperties(const XMLAttributes& attributes) {
    TextProperties text;
    WString foreground;
    // The chain stops at the first missing attribute. The values go into a local object, so an
    // incomplete element leaves the look's text properties as they were.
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
    if (!m_currentLook || !complete || !m_factory.m_parts.contains(foreground))
        return Drop();
    m_currentLook->SetTextProperties(text, m_factory.FindPart(foreground));
}

void SkinReader::StartPart(const XMLAttributes& attributes) {
    WString name;
    WString resize;
    int32_t width = 0;
    int32_t height = 0;
    if (!attributes.GetString(u"Name", name) || !attributes.GetInteger(u"Width", width) ||
        !attributes.GetInteger(u"Height", height) || !attributes.GetString(u"ResizeType", resize))
        return Drop();
    // A missing size only drops the part, but a negative one is raised as an error. Zero is let
    // through.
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
    // The offsets are read into the part first and then carried into the complete image. If one is
    // missing, the reference stays empty, and that is what marks the part as having no image
    // below.
    if (hasImage && attributes.GetInteger(u"ImageLocX", part->image.x) &&
        attributes.GetInteger(u"ImageLocY", part->image.y))
        part->image = {m_factory.m_sourcePrefix + file.ToLower(), part->image.x, part->image.y, width,
                       height};
    else if (hasImage)
        Drop();
    const bool image = !part->image.reference.IsEmpty();
    WString colorizerName;
    if (attributes.GetString(u"ColorizerName", colorizerName)) {
        // An unknown colorizer is counted, yet the part goes on: it may still draw its image.
        part->colorizer = m_factory.FindColorizer(colorizerName);
        if (!part->colorizer)
            Drop();
    }
    // The alpha factor and the mask are read only for a part with something to draw. A mask
    // lacking one of its offsets is dropped alone, without the part.
    if (image || part->colorizer) {
        attributes.GetReal(u"ColorizerAlphaMod", part->alphaFactor);
        if (attributes.GetString(u"ColorizerMaskFile", file)) {
            if (attributes.GetInteger(u"MaskLocX", part->mask.x) &&
                attributes.GetInteger(u"MaskLocY", part->mask.y))
                part->mask = {m_factory.m_sourcePrefix + file, part->mask.x, part->mask.y, width, height};
            else
                Drop();
        }
    }
    part->width = width;
    part->height = height;
    // A colorizer part without a colorizer is defined with nothing behind it: it draws nothing.
    if (!m_factory.m_parts.emplace(name, image || part->colorizer ? part : RCPtr<LVisualPartDescriptor>())
             .second)
        Drop();
}

void SkinReader::StartColorizer(const XMLAttributes& attributes) {
    RCPtr<LColorizer> colorizer = LColorizer::Create();
    WString type;
    if (!attributes.GetString(u"Name", colorizer->name) || !attributes.GetString(u"ColorType", type) ||
        !attributes.GetColor(u"Color", colorizer->color))
        return Drop();
    // Every gradient value given is kept; the gradient takes effect only with all five.
    int gradientValues = attributes.GetColor(u"GradientEndColor", colorizer->gradientEndColor);
    gradientValues += attributes.GetReal(u"GradientStartX", colorizer->gradientStartX);
    gradientValues += attributes.GetReal(u"GradientStartY", colorizer->gradientStartY);
    gradientValues += attributes.GetReal(u"GradientEndX", colorizer->gradientEndX);
    gradientValues += attributes.GetReal(u"GradientEndY", colorizer->gradientEndY);
    // Each successful read adds one. A LinearGradient with four of the five values therefore keeps
    // the default type, as does an unknown ColorType, and neither counts as a drop.
    const bool gradient = gradientValues == 5;
    if (gradient && type == u"LinearGradient")
        colorizer->type = LColorizer::kLinearGradient;
    else if (gradient && type == u"RadialGradient")
        colorizer->type = LColorizer::kRadialGradient;
    if (!m_factory.m_colorizers.emplace(colorizer->name, colorizer).second)
        Drop();
}

} // namespace OV
