/*
 * Loads small skin documents, written inline, into an LControlFactory and checks the objects that
 * come out: colorizers, parts, looks, look lists, and the trees of control descriptions under each
 * skin. The definitions build on one another by name, a part on a colorizer, a look on parts, a
 * look list on looks and a control's skin on a look list, so the fixtures put what is named before
 * what names it. What the reader passes over without failing shows in the count of dropped
 * elements. A value it refuses ends the document with E_FAIL, and then the stored error, its line
 * and the captured standard error are checked together. The tests share no factory; each makes its
 * own, and the table-driven failure tests make one for each case.
 */
#include "OVFramework/ControlBase/ControlFactory.h"

#include "tests/Support/PrintableString.h"
#include "tests/Support/StandardErrorCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV {
namespace {

// The name given here becomes the name of every root description, which
// SkinsAndTheirControlDescriptions checks as "Sprayline".
RCPtr<LControlFactory> NewFactory() {
    return RCPtr<LControlFactory>(new LControlFactory(u"Sprayline"));
}

// Returns the factory's own result, so one helper serves both the documents that must load and
// those that must fail. The source is only a label here, since the bytes are passed in memory; it
// comes back as the prefix of the reported error line.
OVRESULT LoadSkin(LControlFactory& factory, const std::string& body, const char16_t* source = u"inline.xml") {
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<AnyRoot>\n" + body + "\n</AnyRoot>\n";
    return factory.LoadSkinDocument(XMLDocument{source, std::vector<char>(text.begin(), text.end())});
}

// The names of a description's children, in order.
std::string ChildNames(const LControlDescriptor& descriptor) {
    // Names are joined by single spaces with none at the ends, so a description without children
    // gives an empty string and the order can be compared as one text.
    std::string names;
    for (uint32_t index = 0; index < descriptor.GetChildren().GetCount(); ++index) {
        if (index)
            names += ' ';
        names += Printable((*descriptor.GetChildren().GetItem(index))->GetName());
    }
    return names;
}

// The array holds counted pointers and GetItem gives the address of one, hence the two
// dereferences. The index is not checked here and must be below the number of skins loaded. The
// result is a reference into the factory, so the factory has to outlive it.
const LControlDescriptor& Skin(const LControlFactory& factory, uint32_t index) {
    return **factory.GetSkins().GetItem(index);
}

// Each group mixes complete definitions with ones that lack a value, name something unknown or
// repeat a name. The order of the groups matters, because names are looked up among what was read
// before. Adding or removing a faulty element here changes the dropped count expected at the end
// of the test.
const char kDefinitions[] = R"(
<Colorizers>
  <Colorizer Name="White" ColorType="SolidFill" Color="0xFFFFFFFF"/>
  <Colorizer Name="Linear" ColorType="LinearGradient" Color="0xFF000000" GradientEndColor="0x80FF0000" GradientStartX="1" GradientStartY="2" GradientEndX="3" GradientEndY="4.5"/>
  <Colorizer Name="NoEndY" ColorType="LinearGradient" Color="0xFF102030" GradientEndColor="0xFFFFFFFF" GradientStartX="1" GradientStartY="2" GradientEndX="3"/>
  <Colorizer Name="Radial" ColorType="RadialGradient" Color="FF0000" GradientEndColor="00" GradientStartX="0" GradientStartY="0" GradientEndX="1" GradientEndY="1"/>
  <Colorizer Name="White" ColorType="SolidFill" Color="0xFF000000"/>
  <Colorizer Name="NoColor" ColorType="SolidFill"/>
</Colorizers>
<Parts>
  <Part Name="Image" Width="40" Height="30" ResizeType="Tile" ImageFile="Sheets/Sprite Sheet.PNG" ImageLocX="5" ImageLocY="0x10" ColorizerName="White" ColorizerAlphaMod="0.5" ColorizerMaskFile="Mask.PNG" MaskLocX="1" MaskLocY="2"/>
  <Part Name="Fill" Width="64" Height="64" ResizeType="Center" ColorizerName="White" ColorizerMaskFile="Mask.png"/>
  <Part Name="NoImagePlace" Width="8" Height="9" ResizeType="Stretch" ImageFile="a.png" ImageLocX="1" ColorizerName="White"/>
  <Part Name="Nothing" Width="8" Height="8" ResizeType="Other" ColorizerName="Unknown" ColorizerAlphaMod="0.25"/>
  <Part Name="NoHeight" Width="8" ResizeType="Tile" ColorizerName="White"/>
</Parts>
<Looks>
  <Look Name="Button">
    <ClientPart Name="Fill" OffsetLeft="1" OffsetTop="0" OffsetRight="-1" OffsetBottom="0"/>
    <NonClientParts>
      <NonClientPart Name="Image" OffsetRight="0" Width="10"/>
      <NonClientPart Name="Nothing" OffsetLeft="2" OffsetTop="3" Width="0" Height="7"/>
      <NonClientPart Name="Unknown" OffsetLeft="2"/>
    </NonClientParts>
    <TextProperties TextLeftRel="0" TextLeftAbs="4" TextRightRel="1" TextRightAbs="-4" TextTopRel="0" TextTopAbs="1" TextBottomRel="1" TextBottomAbs="-1" TextHAlign="0.5" TextVAlign="0.5" TextForegroundPart="Fill"/>
  </Look>
  <Look Name="NoText">
    <ClientPart Name="Fill" OffsetLeft="0" OffsetTop="0" OffsetRight="0"/>
    <TextProperties TextLeftRel="0" TextLeftAbs="4" TextRightRel="1" TextRightAbs="-4" TextTopRel="0" TextTopAbs="1" TextBottomRel="1" TextHAlign="0.5" TextVAlign="0.5" TextForegroundPart="Fill"/>
  </Look>
  <Look Name="Button">
    <ClientPart Name="Image" OffsetLeft="9" OffsetTop="9" OffsetRight="9" OffsetBottom="9"/>
  </Look>
</Looks>
<LookLists>
  <LookList Name="Buttons" NumLooks="3">
    <Look Name="Button" Index="0"/>
    <Look Name="NoText" Index="2"/>
    <Look Name="Button" Index="3"/>
    <Look Name="Button" Index="-1"/>
    <Look Name="Missing" Index="1"/>
  </LookList>
  <LookList Name="Buttons" NumLooks="5">
    <Look Name="Button" Index="1"/>
  </LookList>
  <LookList Name="Empty" NumLooks="0"/>
</LookLists>
)";

TEST(SkinReaderTest, ColorizersPartsLooksAndLookLists) {
    const RCPtr<LControlFactory> factory = NewFactory();
    ASSERT_EQ(LoadSkin(*factory, kDefinitions), S_OK);

    // The end color and endY are 0 where the document gives none, as for White. Radial shows that
    // colors are read as hexadecimal with or without the 0x prefix: "FF0000" becomes 0x00FF0000,
    // with zero alpha. The endY values are exact in binary, so comparing floats for equality is
    // sound.
    const struct {
        const char16_t* name;
        int32_t type;
        uint32_t color;
        uint32_t end;
        float endY;
    } colorizers[] = {
        {u"White", LColorizer::kSolid, 0xFFFFFFFF, 0, 0},
        {u"Linear", LColorizer::kLinearGradient, 0xFF000000, 0x80FF0000, 4.5f},
        // A gradient without all five of its values is solid; the values given are kept.
        {u"NoEndY", LColorizer::kSolid, 0xFF102030, 0xFFFFFFFF, 0},
        {u"Radial", LColorizer::kRadialGradient, 0x00FF0000, 0, 1},
    };
    for (const auto& c : colorizers) {
        // White is defined twice, first as 0xFFFFFFFF and later as 0xFF000000. Expecting the first
        // value shows that a repeated name does not replace the colorizer that parts already refer
        // to.
        const RCPtr<LColorizer> colorizer = factory->FindColorizer(c.name);
        ASSERT_TRUE(colorizer) << Printable(c.name);
        EXPECT_EQ(colorizer->type, c.type) << Printable(c.name);
        EXPECT_EQ(colorizer->color.ToARGB(), c.color) << Printable(c.name);
        EXPECT_EQ(colorizer->gradientEndColor.ToARGB(), c.end) << Printable(c.name);
        EXPECT_EQ(colorizer->gradientEndY, c.endY) << Printable(c.name);
    }
    // A colorizer without a Color is not registered at all, unlike NoEndY above, which has one and
    // only loses its gradient.
    EXPECT_FALSE(factory->FindColorizer(u"NoColor"));

    const RCPtr<LVisualPartDescriptor> image = factory->FindPart(u"Image");
    ASSERT_TRUE(image);
    // The image reference comes out in lower case, while the mask reference below keeps the case
    // of the document.
    EXPECT_EQ(image->image.reference, u"sheets/sprite sheet.png");
    // ImageLocY="0x10" gives 16, so places accept hexadecimal as well as decimal. The size of the
    // image is the Width and Height of the part, 40 by 30, and the mask takes the same size at its
    // own place.
    EXPECT_EQ((std::vector<int32_t>{image->image.x, image->image.y, image->image.width, image->image.height}),
              (std::vector<int32_t>{5, 16, 40, 30}));
    EXPECT_EQ(image->mask.reference, u"Mask.PNG");
    EXPECT_EQ((std::vector<int32_t>{image->mask.x, image->mask.y, image->mask.width, image->mask.height}),
              (std::vector<int32_t>{1, 2, 40, 30}));
    EXPECT_EQ(image->resizeType, LVisualPartDescriptor::kTile);
    EXPECT_EQ(image->alphaFactor, 0.5f);
    // Compares pointers: the part holds the very object that FindColorizer hands out, not a copy
    // with equal values.
    EXPECT_EQ(image->colorizer, factory->FindColorizer(u"White"));

    const RCPtr<LVisualPartDescriptor> fill = factory->FindPart(u"Fill");
    ASSERT_TRUE(fill);
    // Fill has no ImageFile, so this empty reference is no fault and adds nothing to the dropped
    // count.
    EXPECT_TRUE(fill->image.reference.IsEmpty());
    EXPECT_EQ(fill->width, 64);
    EXPECT_EQ(fill->resizeType, LVisualPartDescriptor::kCenter);
    // A mask needs its place.
    EXPECT_TRUE(fill->mask.reference.IsEmpty());
    // An image needs its place; without it the part is the colorizer's.
    const RCPtr<LVisualPartDescriptor> noPlace = factory->FindPart(u"NoImagePlace");
    ASSERT_TRUE(noPlace);
    EXPECT_TRUE(noPlace->image.reference.IsEmpty());
    EXPECT_EQ(noPlace->height, 9);
    // Defined, with nothing behind it.
    EXPECT_FALSE(factory->FindPart(u"Nothing"));
    EXPECT_FALSE(factory->FindPart(u"NoHeight"));

    // The first definition of a look is found; the second one took its own parts.
    const RCPtr<LLookDescriptor> button = factory->FindLook(u"Button");
    ASSERT_TRUE(button && button->clientPart);
    // The second Button has Image as its client part, so finding Fill here tells the two
    // definitions apart.
    EXPECT_EQ(button->clientPart->part, fill);
    EXPECT_EQ(button->clientPart->edges, LDockedPart::kAllEdges);
    EXPECT_EQ((std::vector<int32_t>{button->clientPart->left, button->clientPart->top,
                                    button->clientPart->right, button->clientPart->bottom}),
              (std::vector<int32_t>{1, 0, -1, 0}));
    // Three non-client parts are listed and two arrive: the one named Unknown is dropped, while
    // the one named Nothing stays with an empty part pointer. Code that walks this array has to
    // expect such an entry.
    ASSERT_EQ(button->nonClientParts.GetCount(), 2u);
    const LDockedPart& first = **button->nonClientParts.GetItem(0);
    EXPECT_EQ(first.part, image);
    // An edge is set by the presence of its offset, not by its value. OffsetRight="0" is the only
    // offset of this part, so the edge mask is kRight alone.
    EXPECT_EQ(first.edges, LDockedPart::kRight);
    EXPECT_TRUE(first.hasWidth);
    EXPECT_FALSE(first.hasHeight);
    const LDockedPart& second = **button->nonClientParts.GetItem(1);
    EXPECT_FALSE(second.part);
    EXPECT_EQ(second.edges, LDockedPart::kLeft | LDockedPart::kTop);
    // The sizes follow another rule than the offsets: Width="0" counts as no width, whereas
    // Height="7" sets hasHeight.
    EXPECT_FALSE(second.hasWidth);
    EXPECT_TRUE(second.hasHeight);
    EXPECT_TRUE(button->hasTextProperties);
    EXPECT_EQ(button->text.rightAbs, -4);
    EXPECT_EQ(button->text.hAlign, 0.5f);
    EXPECT_EQ(button->textForegroundPart, fill);

    // A missing offset drops the client part, a missing text attribute the text.
    const RCPtr<LLookDescriptor> noText = factory->FindLook(u"NoText");
    ASSERT_TRUE(noText);
    EXPECT_FALSE(noText->clientPart);
    EXPECT_FALSE(noText->hasTextProperties);

    // Index equal to NumLooks, a negative index and an unknown look are ignored; so is a list defined again.
    const RCPtr<LookList> buttons = factory->FindLookList(u"Buttons");
    ASSERT_TRUE(buttons);
    // The length comes from NumLooks, not from the number of entries that were accepted. Slots are
    // filled by Index, so slot 1 stays empty because its only entry names a missing look, and
    // users of a list have to allow for empty slots.
    ASSERT_EQ(buttons->GetCount(), 3u);
    EXPECT_EQ(*buttons->GetItem(0), button);
    EXPECT_FALSE(*buttons->GetItem(1));
    EXPECT_EQ(*buttons->GetItem(2), noText);
    // NumLooks="0" is a valid count and makes a list that can be found, which is different from an
    // unknown list.
    ASSERT_TRUE(factory->FindLookList(u"Empty"));
    EXPECT_EQ(factory->FindLookList(u"Empty")->GetCount(), 0u);

    // White again, NoColor, the unknown colorizer, the image without its place, the mask without its place,
    // NoHeight, the unknown non-client part, two incomplete elements of NoText, Button again, three entries,
    // Buttons again and its entry.
    EXPECT_EQ(factory->GetDroppedElementCount(), 15);
}

// The first skin has one description that sets many layout and font attributes, with children out
// of layout order, and two descriptions of the same name. The second skin sets no font name and a
// FontSize of 0.5, for the fallback checks. The children c, a, b1, b2 have layout orders 3, 1, 2,
// 2.
const char kTree[] = R"(
<LookLists><LookList Name="List" NumLooks="1"/></LookLists>
<Skins>
  <Skin Name="One" FontName="Arial" FontSize="8.25" FontStyle="0">
    <SubControl Name="top" Class="Framework.Panel" TabStop="-5" IsVisible="False" LayoutOrder="9" ClipToParent="False" Z_Order="3" XIsDocked="True" XPlacementAnchor="0.5" XPositionToControl="Parent" XPositionRel="0.25" XPositionAbs="7" YPositionToControl="sibling" XSizeToControl="Children" YSizeToControl="Client" YSizeRel="1" XMinSizeToControl="Children" XMinSizeAbs="3" YMaxSizeToControl="Self" YMaxSizeAbs="9" TextDecoration="under" TextOverflowXType="Wrap" TextOverflowYType="Wrap" FontName="Tahoma" FontSize="10" FontSizeIsRelative="True" FontStyle="0x2" FontInheritsFromParent="True">
      <Skin Name="topSkin" LookList="List"/>
      <CreateParamList>
        <CreateParam ID="A">a&amp;b</CreateParam>
        <CreateParam ID="B">first
second</CreateParam>
        <CreateParam>no id</CreateParam>
        <CreateParam ID="EMPTY"></CreateParam>
      </CreateParamList>
      <SubControl Name="c" Class="Framework.Label" LayoutOrder="3" TabStop="-5" IsVisible="False"/>
      <SubControl Name="a" Class="Framework.Label" LayoutOrder="1"><Skin Name="aSkin" LookList="Missing"/></SubControl>
      <SubControl Name="b1" Class="Framework.Label" LayoutOrder="2" FontSizeIsRelative="True"><Skin Name="b1Skin"/></SubControl>
      <SubControl Name="b2" Class="Framework.Label" LayoutOrder="2"/>
    </SubControl>
    <SubControl Name="toolTip" Class="Framework.ToolTip" LayoutOrder="2"/>
    <SubControl Name="toolTip" Class="Framework.ToolTip" LayoutOrder="1" Z_Order="9999"/>
  </Skin>
  <Skin Name="Two" FontSize="0.5">
    <SubControl Name="only" Class="Framework.Panel"/>
  </Skin>
</Skins>
)";

TEST(SkinReaderTest, SkinsAndTheirControlDescriptions) {
    const RCPtr<LControlFactory> factory = NewFactory();
    ASSERT_EQ(LoadSkin(*factory, kTree), S_OK);
    ASSERT_EQ(factory->GetSkins().GetCount(), 2u);
    EXPECT_EQ(factory->GetCurrentSkinIndex(), 0);
    const LControlDescriptor& root = Skin(*factory, 0);
    // The root is made by the reader for the Skin element. It has the fixed class name
    // Application, takes its name from the factory and has no layout, so code that walks up to it
    // has to expect a null layout.
    EXPECT_EQ(root.GetClassName(), u"Application");
    EXPECT_EQ(root.GetName(), u"Sprayline");
    EXPECT_FALSE(root.GetLayout());
    EXPECT_EQ(root.GetSkin()->fontName, u"Arial");
    EXPECT_EQ(root.GetSkin()->fontSize, 8.25f);
    EXPECT_EQ(root.GetSkin()->fontStyle, 0);
    // Top-level descriptions keep document order whatever their layout order.
    EXPECT_EQ(ChildNames(root), "top toolTip toolTip");
    EXPECT_EQ(ChildNames(Skin(*factory, 1)), "only");

    const RCPtr<LControlDescriptor> top = factory->FindControlDescriptor(u"top");
    ASSERT_TRUE(top);
    // The parent is compared by address, so the description found by name is the node of the tree
    // itself, not a copy.
    EXPECT_EQ(top->GetParent(), &root);
    // Sorted by layout order; equal orders keep document order.
    EXPECT_EQ(ChildNames(*top), "a b1 b2 c");
    const LLayoutDescriptor& layout = *top->GetLayout();
    // TabStop and IsVisible of a top-level description are not read.
    EXPECT_EQ(layout.tabStop, 0);
    EXPECT_TRUE(layout.visible);
    EXPECT_FALSE(layout.clipToParent);
    EXPECT_EQ(layout.zOrder, 3);
    EXPECT_EQ(layout.layoutOrder, 9);
    EXPECT_TRUE(layout.xDocked);
    EXPECT_FALSE(layout.yDocked);
    EXPECT_EQ(layout.xPosition.anchor, 0.5f);
    // Reserved words of a rule turn into a reference kind, as Parent and Client do here. Other
    // text, such as "sibling", is kept as the name of a control to look up.
    EXPECT_EQ(layout.xPosition.reference, LLayoutDescriptor::kPositionFrame0);
    EXPECT_EQ(layout.xPosition.relative, 0.25f);
    EXPECT_EQ(layout.xPosition.absolute, 7.0);
    EXPECT_EQ(layout.yPosition.reference, LLayoutDescriptor::kPositionSibling);
    EXPECT_EQ(layout.yPosition.referenceName, u"sibling");
    // "Children" names a sibling in a size rule, and the children in a limit.
    EXPECT_EQ(layout.xSize.reference, LLayoutDescriptor::kSizeSibling);
    EXPECT_EQ(layout.xSize.referenceName, u"Children");
    // The document gives no XSizeAbs or YSizeAbs for this control, so 16 here and 40 below are the
    // defaults of the layout.
    EXPECT_EQ(layout.xSize.absolute, 16.0);
    EXPECT_EQ(layout.ySize.reference, LLayoutDescriptor::kSizeFrame1);
    EXPECT_EQ(layout.ySize.relative, 1.0f);
    EXPECT_EQ(layout.ySize.absolute, 40.0);
    EXPECT_TRUE(layout.xMinimum.named);
    EXPECT_EQ(layout.xMinimum.referenceName, u"Children");
    EXPECT_EQ(layout.xMinimum.absolute, 3.0);
    // A limit on "Self" is a plain number: it is not marked as named, and only the absolute 9
    // counts.
    EXPECT_FALSE(layout.yMaximum.named);
    EXPECT_EQ(layout.yMaximum.absolute, 9.0);
    EXPECT_EQ(layout.textDecoration, u"under");
    EXPECT_EQ(layout.textOverflowX, LLayoutDescriptor::kWrap);
    // Both overflow attributes say Wrap, but only the horizontal one takes it; the vertical one
    // stays at clipping.
    EXPECT_EQ(layout.textOverflowY, LLayoutDescriptor::kClip);

    const LSkinDescriptor& skin = *top->GetSkin();
    EXPECT_EQ(skin.name, u"topSkin");
    // The skin points to the same look list object the factory finds by name. That works because
    // the LookLists group stands before the Skins in the document.
    EXPECT_EQ(skin.lookList, factory->FindLookList(u"List"));
    EXPECT_EQ(skin.fontName, u"Tahoma");
    EXPECT_EQ(skin.fontSize, 10.0f);
    EXPECT_EQ(skin.fontStyle, 2);
    EXPECT_TRUE(skin.fontSizeIsRelative);
    EXPECT_TRUE(skin.fontInheritsFromParent);

    // A value that Expat hands over in pieces is whole.
    ASSERT_TRUE(top->GetCreateParams());
    Array<LStringTable::Entry> params;
    top->GetCreateParams()->GetAllStrings(params);
    // Four parameters are written and two are kept. The one without an ID counts as dropped; the
    // one with empty text adds no entry but is not counted, which is why the total further down is
    // 2 and not 3.
    ASSERT_EQ(params.GetCount(), 2u);
    EXPECT_EQ(params.GetItem(0)->second, u"a&b");
    EXPECT_EQ(params.GetItem(1)->second, u"first\nsecond");

    // Index 3 is c, the first child in the document, because the children are already sorted as "a
    // b1 b2 c". Unlike on the top level, its TabStop and IsVisible are read.
    const LControlDescriptor& c = **top->GetChildren().GetItem(3);
    EXPECT_EQ(c.GetLayout()->tabStop, -5);
    EXPECT_FALSE(c.GetLayout()->visible);
    const LControlDescriptor& a = **top->GetChildren().GetItem(0);
    // The unknown list leaves the pointer empty and is counted as dropped, but the skin of the
    // control itself is kept.
    EXPECT_FALSE(a.GetSkin()->lookList);
    // Without FontSize the size is not relative; the staged values are the SubControl's own.
    const LSkinDescriptor& b1 = *(*top->GetChildren().GetItem(1))->GetSkin();
    EXPECT_FALSE(b1.fontSizeIsRelative);
    // The enclosing control sets Tahoma and style 2, and neither reaches this child. An empty name
    // and a style of -1 mean that nothing was set.
    EXPECT_TRUE(b1.fontName.IsEmpty());
    EXPECT_EQ(b1.fontStyle, -1);

    // The later of two equal names is found.
    const RCPtr<LControlDescriptor> toolTip = factory->FindControlDescriptor(u"toolTip");
    ASSERT_TRUE(toolTip);
    EXPECT_EQ(toolTip->GetLayout()->zOrder, 9999);
    // Lookup covers the current skin alone. The name belongs to the second skin, and is found
    // further down once index 1 is current.
    EXPECT_FALSE(factory->FindControlDescriptor(u"only"));
    // Missing, the CreateParam without ID, the unknown look list.
    EXPECT_EQ(factory->GetDroppedElementCount(), 2);

    // The three variables are filled beforehand so that a value left alone can be told from one
    // that was written. The result is false for this skin, where all three are overwritten, and
    // true for the second one, where none is.
    WString name(u"default");
    float size = 12;
    int32_t style = 7;
    EXPECT_FALSE(factory->GetSkinFont(name, size, style));
    EXPECT_EQ(name, u"Arial");
    EXPECT_EQ(size, 8.25f);
    EXPECT_EQ(style, 0);
    // Size 0.5, style -1 and no name: nothing is written.
    factory->SetCurrentSkinIndex(1);
    name = u"default";
    size = 12;
    style = 7;
    EXPECT_TRUE(factory->GetSkinFont(name, size, style));
    EXPECT_EQ(name, u"default");
    EXPECT_EQ(size, 12.0f);
    EXPECT_EQ(style, 7);
    EXPECT_TRUE(factory->FindControlDescriptor(u"only"));

    // A second document adds its skins; the first definitions stay; the current skin is 0 again.
    ASSERT_EQ(LoadSkin(*factory, kTree), S_OK);
    // The skins of the same document are appended even though their names repeat: 2 and 2 make 4.
    // Index 1 was current before this load, so a caller that wants another skin than the first has
    // to select it again after loading.
    EXPECT_EQ(factory->GetSkins().GetCount(), 4u);
    EXPECT_EQ(factory->GetCurrentSkinIndex(), 0);
}

// Arial is named on the Skin tag, before its FontLocale has been read, and still comes out
// translated, so the translation of the root's font cannot happen when the tag opens.
TEST(SkinReaderTest, FontTranslationsOfTheSettledLanguage) {
    const char document[] = R"(
<Skins>
  <Skin Name="One" FontName="Arial">
    <FontLocale LCID="0x0011"><FontXLat Name="Arial" XLat="MS UI Gothic"/><FontXLat Name="Tahoma" XLat="Meiryo"/></FontLocale>
    <FontLocale LCID="0x0009"><FontXLat Name="Verdana" XLat="English"/></FontLocale>
    <SubControl Name="a" Class="X" FontName="Tahoma"><Skin Name="s"/></SubControl>
  </Skin>
  <Skin Name="Two" FontName="Tahoma"><SubControl Name="b" Class="X" FontName="Tahoma"><Skin Name="s"/></SubControl></Skin>
</Skins>)";
    // Without string documents the language does not settle on 0x0011 and the names stay as
    // written. With one text in that language the 0x0011 locale applies, and Arial and Tahoma
    // become MS UI Gothic and Meiryo.
    const struct {
        std::string strings;
        const char16_t* root;
        const char16_t* child;
    } cases[] = {
        {"", u"Arial", u"Tahoma"},
        {R"(<X><StringTable ID="T"><String ID="K"><Locale LCID="0x0011">k</Locale></String></StringTable></X>)",
         u"MS UI Gothic", u"Meiryo"},
    };
    for (const auto& c : cases) {
        const RCPtr<LControlFactory> factory = NewFactory();
        const XMLDocument strings{u"strings", std::vector<char>(c.strings.begin(), c.strings.end())};
        const XMLDocument* stringDocument = c.strings.empty() ? nullptr : &strings;
        // This has to come before the skin is loaded, because the language settled here decides
        // which FontLocale applies. The same document stands in for both string documents, so that
        // the language is found in each; null means there is none.
        factory->LoadStringTableDocuments(stringDocument, stringDocument, 0x0411);
        ASSERT_EQ(LoadSkin(*factory, document), S_OK);
        EXPECT_EQ(Skin(*factory, 0).GetSkin()->fontName, c.root);
        EXPECT_EQ((*Skin(*factory, 0).GetChildren().GetItem(0))->GetSkin()->fontName, c.child);
        // The translations end with their skin.
        EXPECT_EQ((*Skin(*factory, 1).GetChildren().GetItem(0))->GetSkin()->fontName, u"Tahoma");
    }
}

// Elements out of their place are ignored, with nothing to dereference.
TEST(SkinReaderTest, ElementsOutOfTheirPlaceAreIgnored) {
    const RCPtr<LControlFactory> factory = NewFactory();
    ASSERT_EQ(LoadSkin(*factory, R"(
<SubControl Name="outside" Class="X"><Skin Name="skin"/></SubControl>
<FontXLat Name="a" XLat="b"/>
<ClientPart Name="x" OffsetLeft="0" OffsetTop="0" OffsetRight="0" OffsetBottom="0"/>
<Look Name="entry" Index="0"/>
<CreateParam ID="P">value</CreateParam>
<Skins><Skin Name="One">
  <SubControl Name="a" Class="X">
    <LookList Name="early" NumLooks="2"/>
    <LookLists/>
  </SubControl>
  <SubControl Name="b" Class="X"/>
</Skin></Skins>
<Skins><Skin Name="Two"><SubControl Name="c" Class="X"/></Skin></Skins>
)"),
              S_OK);
    // The first Skin made a skin of its own; the LookLists element ended the current description.
    ASSERT_EQ(factory->GetSkins().GetCount(), 3u);
    EXPECT_EQ(ChildNames(Skin(*factory, 0)), "");
    EXPECT_EQ(ChildNames(Skin(*factory, 1)), "a");
    EXPECT_EQ(ChildNames(Skin(*factory, 2)), "c");
    // A LookList is registered even when it stands inside a SubControl instead of a LookLists
    // group.
    EXPECT_TRUE(factory->FindLookList(u"early"));
    EXPECT_FALSE((*Skin(*factory, 1).GetChildren().GetItem(0))->GetSkin());
}

TEST(SkinReaderTest, NoSkinOrAnIndexOutsideTheSkinsActsAsAnUnknownName) {
    const RCPtr<LControlFactory> factory = NewFactory();
    // The load at the end of the first pass is what separates the cases. Index 0 runs while the
    // factory has no skin at all; -1, 1 and 2 then run against a single skin, whose only index is
    // 0.
    for (const int32_t index : {0, -1, 1, 2}) {
        SCOPED_TRACE(index);
        factory->SetCurrentSkinIndex(index);
        EXPECT_FALSE(factory->FindControlDescriptor(u"a"));
        RCPtr<LControl> control(new LControl(RCPtr<LControl>(), u"a"));
        EXPECT_EQ(factory->ApplySkinToControl(control), E_FAIL);
        EXPECT_FALSE(factory->CreateControlByName(control, u"a", nullptr));
        WString name(u"kept");
        float size = 3;
        int32_t style = 4;
        // With no skin to read from, the result is true and the values passed in stay, just as for
        // a skin that sets no font.
        EXPECT_TRUE(factory->GetSkinFont(name, size, style));
        EXPECT_EQ(name, u"kept");
        if (index == 0) {
            ASSERT_EQ(LoadSkin(*factory,
                               R"(<Skins><Skin Name="One"><SubControl Name="b" Class="X"/></Skin></Skins>)"),
                      S_OK);
        }
    }
}

// Takes one piece from the capture on each call, so calls have to follow the order of the reports.
// When there is none, the placeholder makes the comparison fail with a readable text instead of
// dereferencing an empty result.
std::string FailureLine(StandardErrorCapture& capture) {
    const auto piece = capture.NextPiece();
    return piece ? *piece : "(nothing)";
}

// A value that would crash or allocate without bound stops the document: the element adds nothing, the
// records before it stay, and the debug output names the source, the line, the element, the attribute and
// the value.
TEST(SkinReaderTest, BadValuesStopTheDocument) {
    std::string deep = "<Skins><Skin Name=\"S\">";
    for (int32_t depth = 0; depth < LControlFactory::kMaxSubControlDepth; ++depth)
        deep += "<SubControl Name=\"n\" Class=\"X\">";
    const struct {
        std::string element;
        std::string reason;
    } cases[] = {
        {R"(<LookList Name="L" NumLooks="-1"/>)",
         R"(the value "-1" of attribute NumLooks of element LookList is out of range)"},
        {R"(<LookList Name="L" NumLooks="1025"/>)",
         R"(the value "1025" of attribute NumLooks of element LookList is out of range)"},
        {R"(<Part Name="L" Width="-2" Height="4" ResizeType="Tile" ColorizerName="C"/>)",
         R"(the value "-2" of attribute Width of element Part is out of range)"},
        {R"(<Part Name="L" Width="2" Height="-1" ResizeType="Tile" ColorizerName="C"/>)",
         R"(the value "-1" of attribute Height of element Part is out of range)"},
        {R"(<Part Name="L" Width="2" Height="99999999999" ResizeType="Tile" ColorizerName="C"/>)",
         R"(the value "99999999999" of attribute Height of element Part is out of range)"},
        {R"(<Skins><Skin Name="S"><SubControl Name="L" Class="X" XSizeAbs="99999999999"/></Skin></Skins>)",
         R"(the value "99999999999" of attribute XSizeAbs of element SubControl is out of range)"},
        {deep + "<SubControl Name=\"L\" Class=\"X\"/>",
         "SubControl elements are nested deeper than " +
             std::to_string(LControlFactory::kMaxSubControlDepth)},
    };
    // Each case gets a new factory, because all of them use the name L and the skins and
    // definitions of one case would otherwise remain for the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        const RCPtr<LControlFactory> factory = NewFactory();
        StandardErrorCapture capture;
        // C stands before the element under test and D behind it, which shows on which side
        // reading stopped. The last Colorizers is left open, but the refused value comes first, so
        // that is the error reported.
        const std::string document =
            "<Colorizers><Colorizer Name=\"C\" ColorType=\"S\" Color=\"FF\"/></Colorizers>\n" + c.element +
            "\n<Colorizers><Colorizer Name=\"D\" ColorType=\"S\" Color=\"FF\"/>";
        EXPECT_EQ(LoadSkin(*factory, document, u"/skins/Skins.xml"), E_FAIL);
        EXPECT_EQ(FailureLine(capture), "/skins/Skins.xml:4: " + c.reason + "\n");
        // The stored error has only the reason; the source and the line are added for the debug
        // output alone.
        EXPECT_EQ(Printable(factory->GetLastParseError()), c.reason);
        EXPECT_EQ(factory->GetLastParseErrorLine(), 4);
        EXPECT_TRUE(factory->FindColorizer(u"C"));
        EXPECT_FALSE(factory->FindColorizer(u"D"));
        EXPECT_FALSE(factory->FindLookList(u"L"));
        EXPECT_FALSE(factory->FindPart(u"L"));
        EXPECT_FALSE(factory->FindControlDescriptor(u"L"));
    }
}

TEST(SkinReaderTest, ASubControlWithoutClassOrNameStopsTheDocument) {
    // Either attribute alone is not enough, and both cases must give the same message.
    for (const char* subControl : {R"(<SubControl Name="bad"/>)", R"(<SubControl Class="X"/>)"}) {
        SCOPED_TRACE(subControl);
        const RCPtr<LControlFactory> factory = NewFactory();
        StandardErrorCapture capture;
        EXPECT_EQ(LoadSkin(*factory,
                           std::string(
                               R"(<Colorizers><Colorizer Name="Before" ColorType="S" Color="FF"/></Colorizers>
<Skins><Skin Name="S"><SubControl Name="good" Class="X">
)") + subControl + R"(
<CreateParamList><CreateParam ID="P">v</CreateParam></CreateParamList>
</SubControl></Skin></Skins>
<Colorizers><Colorizer Name="After" ColorType="S" Color="FF"/></Colorizers>)"),
                  E_FAIL);
        // Compared as a whole, so the number inside this text is a fixed part of the message and
        // does not follow the source file. The line of the document is reported separately, as 5.
        const char text[] = "Runtime Error : Bad Subcontrol Element : OV::LControlFactory::XMLStartElement : "
                            "ControlBase\\ControlFactory : Line 1085";
        EXPECT_EQ(Printable(factory->GetLastParseError()), text);
        EXPECT_EQ(factory->GetLastParseErrorLine(), 5);
        EXPECT_EQ(FailureLine(capture), std::string("inline.xml:5: ") + text + "\n");
        EXPECT_TRUE(factory->FindColorizer(u"Before"));
        EXPECT_FALSE(factory->FindColorizer(u"After"));
        // The description that was open when reading stopped remains in the skin, without the
        // child that failed. The pointer is kept for the checks after the second load.
        const RCPtr<LControlDescriptor> good = factory->FindControlDescriptor(u"good");
        ASSERT_TRUE(good);
        EXPECT_EQ(good->GetChildren().GetCount(), 0u);

        // Nothing of the failed document is current for the next one.
        EXPECT_EQ(LoadSkin(*factory, R"(<SubControl Name="stray" Class="X">
<CreateParamList><CreateParam ID="Q">w</CreateParam></CreateParamList></SubControl>
<Look Name="entry" Index="0"/>)"),
                  S_OK);
        EXPECT_EQ(good->GetChildren().GetCount(), 0u);
        EXPECT_FALSE(good->GetCreateParams());
    }
}

TEST(SkinReaderTest, MissingOrEmptyDocuments) {
    const RCPtr<LControlFactory> factory = NewFactory();
    StandardErrorCapture capture;
    // A source that begins with two colons names a document built into the program. When it is
    // missing, the report has no line number, since nothing was parsed.
    EXPECT_EQ(factory->LoadSkins(u"::NO_SUCH_SKIN"), E_FAIL);
    EXPECT_EQ(FailureLine(capture), "::NO_SUCH_SKIN: the program carries no such document\n");
    EXPECT_EQ(factory->LoadSkinDocument(XMLDocument{u"empty", {}}), E_FAIL);
    EXPECT_EQ(FailureLine(capture), "empty:1: no element found\n");
    EXPECT_EQ(LoadSkin(*factory, "<Skins>\n<Skin Name=\"S\">\n</Skins>"), E_FAIL);
    EXPECT_EQ(Printable(factory->GetLastParseError()), "mismatched tag");
    EXPECT_EQ(factory->GetLastParseErrorLine(), 5);
    EXPECT_EQ(FailureLine(capture), "inline.xml:5: mismatched tag\n");
    // The skin opened before the mismatched tag stays, so a failed load can still leave a skin
    // behind.
    EXPECT_EQ(factory->GetSkins().GetCount(), 1u);
}

} // namespace
} // namespace OV
