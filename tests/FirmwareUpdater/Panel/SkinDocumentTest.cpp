#include "OVFramework/ControlBase/ControlFactory.h"

#include "fuzz/TestControl.h"
#include "tests/Support/ControlClassNames.h"
#include "tests/Support/FakeApplication.h"
#include "tests/Support/PrintableString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace OV {
namespace {

using TestSupport::kControlClassNames;

// Uses EXPECT because the fatal ASSERT macros need a function returning void. A failed load is
// therefore reported, but the factory still goes back to the caller, whose own assertions decide
// whether the test can go on.
RCPtr<LControlFactory> LoadAll(const WString& folder) {
    RCPtr<LControlFactory> factory(new LControlFactory(u"Sprayline"));
    EXPECT_EQ(factory->LoadStringsAndSkins(folder, 0x0409), S_OK) << Printable(folder);
    // Checked apart from the result code: a load that returns S_OK but counts even one dropped
    // element still fails the test.
    EXPECT_EQ(factory->GetDroppedElementCount(), 0) << Printable(folder);
    return factory;
}

// Every record the skin defines, as text, with image references relative to the document source prefix.
class RecordWriter {
public:
    // Keeps only a reference, so the factory must outlive the writer. The callers hold the factory
    // in an RCPtr for the whole test and use the writer as a temporary.
    explicit RecordWriter(const LControlFactory& factory) : m_factory(factory) {}

    // Appends to m_out and never clears it, so a writer is good for one call: a second would
    // return the first dump followed by the same records again.
    std::string Write() {
        for (uint32_t index = 0; index < m_factory.GetSkins().GetCount(); ++index)
            Description(**m_factory.GetSkins().GetItem(index), 0);
        return m_out.str();
    }

private:
    // Writes one control and then its children, depth first and in document order, so a changed
    // order shows up as a difference in the text. The indent is two spaces a level and applies to
    // the name line only: a grandchild at depth 2 starts with four spaces, while its layout and
    // skin lines keep their fixed indents.
    void Description(const LControlDescriptor& descriptor, int depth) {
        m_out << std::string(depth * 2, ' ') << Printable(descriptor.GetName()) << " "
              << Printable(descriptor.GetClassName()) << "\n";
        // A missing layout writes no line at all, so a control with a layout in one source and
        // none in the other makes the two dumps differ.
        if (const LLayoutDescriptor* l = descriptor.GetLayout().Get())
            m_out << " layout " << l->clipToParent << l->zOrder << l->tabStop << l->visible << l->xDocked
                  << l->yDocked << Position(l->xPosition) << Position(l->yPosition) << Size(l->xSize)
                  << Size(l->ySize) << Limit(l->xMinimum) << Limit(l->yMinimum) << Limit(l->xMaximum)
                  << Limit(l->yMaximum) << l->textOverflowX << l->textOverflowY << l->layoutOrder << "\n";
        if (const LSkinDescriptor* s = descriptor.GetSkin().Get()) {
            m_out << " skin " << Printable(s->name) << " " << Printable(s->fontName) << " " << s->fontSize
                  << " " << s->fontStyle << s->fontInheritsFromParent << s->fontSizeIsRelative << "\n";
            if (s->lookList) {
                // Passes empty slots on as null instead of skipping them. Look writes "look none"
                // for those, which keeps the position of every later look visible in the dump.
                for (uint32_t index = 0; index < s->lookList->GetCount(); ++index)
                    Look(s->lookList->GetItem(index)->Get());
            }
        }
        for (uint32_t index = 0; index < descriptor.GetChildren().GetCount(); ++index)
            Description(**descriptor.GetChildren().GetItem(index), depth + 1);
    }
    // Returns a string instead of writing to m_out, so that the result can be spliced into the
    // middle of the layout line. Size and Limit do the same; the leading letters p, s and l keep
    // the three kinds of rule apart.
    static std::string Position(const LLayoutDescriptor::PositionRule& r) {
        std::ostringstream out;
        out << " p" << r.anchor << "," << r.reference << "," << Printable(r.referenceName) << ","
            << r.relative << "," << r.absolute;
        return out.str();
    }
    static std::string Size(const LLayoutDescriptor::SizeRule& r) {
        std::ostringstream out;
        out << " s" << r.reference << "," << Printable(r.referenceName) << "," << r.relative << ","
            << r.absolute;
        return out.str();
    }
    static std::string Limit(const LLayoutDescriptor::SizeLimitRule& r) {
        std::ostringstream out;
        out << " l" << r.named << "," << Printable(r.referenceName) << "," << r.relative << "," << r.absolute;
        return out.str();
    }
    void Look(const LLookDescriptor* look) {
        if (!look) {
            m_out << "  look none\n";
            return;
        }
        m_out << "  look " << Printable(look->name) << "\n";
        if (look->clientPart)
            Docked("client", *look->clientPart);
        for (uint32_t index = 0; index < look->nonClientParts.GetCount(); ++index)
            Docked("nonclient", **look->nonClientParts.GetItem(index));
        // Without text properties neither the text line nor the foreground part is written. With
        // them Part is called even for a null foreground, which leaves a "part none" line.
        if (look->hasTextProperties) {
            const TextProperties& t = look->text;
            m_out << "   text " << t.leftRel << t.leftAbs << t.rightRel << t.rightAbs << t.hAlign << t.topRel
                  << t.topAbs << t.bottomRel << t.bottomAbs << t.vAlign << "\n";
            Part(look->textForegroundPart.Get());
        }
    }
    void Docked(const char* kind, const LDockedPart& docked) {
        m_out << "   " << kind << " " << docked.edges << " " << docked.left << docked.top << docked.right
              << docked.bottom << docked.hasWidth << docked.width << docked.hasHeight << docked.height
              << "\n";
        Part(docked.part.Get());
    }
    void Part(const LVisualPartDescriptor* part) {
        if (!part) {
            m_out << "    part none\n";
            return;
        }
        const std::string prefix = Printable(m_factory.GetDocumentSourcePrefix());
        std::string reference = Printable(part->image.reference);
        // Strips what has to differ between the two sources, so "::spraylinespritesheet.png" and
        // the folder's path to the same file both become "spraylinespritesheet.png". Calling rfind
        // with position 0 only tests whether the text starts with the prefix. A part with no image
        // has an empty reference, carries no prefix and is left alone.
        if (!reference.empty()) {
            EXPECT_EQ(reference.rfind(prefix, 0), 0u) << reference;
            reference = reference.substr(prefix.size());
        }
        m_out << "    part " << Printable(part->name) << " " << reference << " " << part->image.x << ","
              << part->image.y << "," << part->image.width << "," << part->image.height << " " << part->width
              << "x" << part->height << " " << part->resizeType << " " << part->alphaFactor << " "
              << Printable(part->mask.reference) << "\n";
        // The stream keeps std::hex until told otherwise, so std::dec must follow the colour.
        // Without it a width of 400 in the next part would be written as 190.
        if (const LColorizer* c = part->colorizer.Get())
            m_out << "     colorizer " << Printable(c->name) << " " << c->type << " " << std::hex
                  << c->color.ToARGB() << std::dec << "\n";
    }

    const LControlFactory& m_factory;
    std::ostringstream m_out;
};

TEST(SkinDocumentTest, StoredAsUtf8DeclaringUtf8) {
    // Binary mode keeps line endings as stored, so a carriage return before the line feed fails
    // the comparison on every platform, as does a byte order mark in front of the declaration. A
    // file that can't be opened reads as empty text and fails too.
    std::ifstream file(std::string(OV_PANEL_SOURCE_FOLDER) + "/Skins.xml", std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function named bytes instead of reading the file.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Orvane_Skin_Definitions>\n", 0), 0u);
}

TEST(SkinDocumentTest, EmbeddedAndFolderDocumentsGiveTheSameRecords) {
    const RCPtr<LControlFactory> embedded = LoadAll(u"::");
    const RCPtr<LControlFactory> folder = LoadAll(OV_PANEL_SOURCE_FOLDER);
    EXPECT_EQ(embedded->GetDocumentSourcePrefix(), u"::");
    EXPECT_EQ(folder->GetDocumentSourcePrefix(), WString(OV_PANEL_SOURCE_FOLDER "/"));
    // Guards the comparison below, since two factories that had loaded no skins would give equal,
    // empty dumps.
    ASSERT_EQ(embedded->GetSkins().GetCount(), 1u);
    const std::string records = RecordWriter(*embedded).Write();
    EXPECT_EQ(RecordWriter(*folder).Write(), records);
    // The string tables came with them.
    WString title;
    // The top-level control is looked up with a null control as the first argument; the label
    // inside the progress bar, in the last test, is looked up with the bar instead. The assertion
    // comes first because the next line dereferences the table.
    ASSERT_TRUE(embedded->GetControlStringTable(nullptr, u"mainControl"));
    EXPECT_TRUE(embedded->GetControlStringTable(nullptr, u"mainControl")->GetString(u"LABEL", title));
    EXPECT_EQ(title, u"Flashwell");
    EXPECT_EQ(embedded->GetApplicationName(), u"Sprayline");

    const RCPtr<LVisualPartDescriptor> background = embedded->FindPart(u"Sprayline.BackgroundImage");
    ASSERT_TRUE(background);
    EXPECT_EQ(background->image.reference, u"::spraylinespritesheet.png");
    EXPECT_EQ((std::vector<int32_t>{background->image.x, background->image.y, background->image.width,
                                    background->image.height}),
              (std::vector<int32_t>{0, 0, 400, 311}));
    WString font;
    float size = 0;
    // Starts at a value the test doesn't expect, so the 0 checked below must have been written by
    // GetSkinFont. The call returns false here and still fills in all three outputs.
    int32_t style = -1;
    EXPECT_FALSE(embedded->GetSkinFont(font, size, style));
    EXPECT_EQ(font, u"Arial");
    EXPECT_EQ(size, 8.25f);
    EXPECT_EQ(style, 0);
}

// The rectangle of a control placed in its parent's frame 0, or against a sibling placed before it, with a
// size of its own, rounded half away from zero; the skin places every control so.
struct Rect {
    double x, y, width, height;
};

// On each axis the origin is reference start + relative * reference extent + absolute - anchor *
// own size. For example, relative 0.5, absolute 0 and anchor 0.5 put a width of 360 in a parent of
// 400 at 0 + 200 + 0 - 180 = 20. Against a sibling at y 34 with height 18, relative 1 with the
// rest zero gives 34 + 18 = 52.
Rect Place(const LLayoutDescriptor& layout, double parentWidth, double parentHeight,
           const std::map<std::u16string, Rect>& siblings = {}) {
    // The origin and extent of the reference of a position on one axis.
    const auto reference = [&](const LLayoutDescriptor::PositionRule& rule,
                               bool x) -> std::pair<double, double> {
        if (rule.reference == LLayoutDescriptor::kPositionSibling) {
            const auto sibling = siblings.find(rule.referenceName.GetBuffer());
            EXPECT_NE(sibling, siblings.end()) << Printable(rule.referenceName);
            // The expectation above has already failed the test but doesn't stop it, so this
            // return keeps the end iterator from being dereferenced. It is reached when the
            // sibling is absent or comes later in the document, and for any sibling rule when the
            // caller passes no map.
            if (sibling == siblings.end())
                return {0, 0};
            return x ? std::pair(sibling->second.x, sibling->second.width)
                     : std::pair(sibling->second.y, sibling->second.height);
        }
        EXPECT_EQ(rule.reference, LLayoutDescriptor::kPositionFrame0);
        return {0, x ? parentWidth : parentHeight};
    };
    // Only fixed sizes are modelled: the relative part of a size rule is not evaluated, so any
    // other kind has to fail here instead of yielding a wrong rectangle.
    EXPECT_EQ(layout.xSize.reference, LLayoutDescriptor::kSizeFixed);
    EXPECT_EQ(layout.ySize.reference, LLayoutDescriptor::kSizeFixed);
    const double width = layout.xSize.absolute;
    const double height = layout.ySize.absolute;
    const auto [left, across] = reference(layout.xPosition, true);
    const auto [top, down] = reference(layout.yPosition, false);
    // Only the origin is rounded; width and height pass through as given. A control placed against
    // this one then starts from the rounded origin.
    return {std::round(left + layout.xPosition.relative * across + layout.xPosition.absolute -
                       layout.xPosition.anchor * width),
            std::round(top + layout.yPosition.relative * down + layout.yPosition.absolute -
                       layout.yPosition.anchor * height),
            width, height};
}

TEST(SkinDocumentTest, TheMainControlAndItsChildren) {
    const RCPtr<LControlFactory> factory = LoadAll(u"::");
    const RCPtr<LControlDescriptor> main = factory->FindControlDescriptor(u"mainControl");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->GetClassName(), u"FirmwareUpdater.MainControl");
    const LLayoutDescriptor& window = *main->GetLayout();
    EXPECT_EQ(window.xPosition.referenceName, u"Screen");
    EXPECT_EQ(window.yPosition.referenceName, u"Screen");
    // With a parent extent of zero the relative term drops out, leaving absolute - anchor * size.
    // An origin of 0 therefore holds only if those two cancel, as they do when both are zero.
    const Rect whole = Place(window, 0, 0);
    EXPECT_EQ((std::vector<double>{whole.x, whole.y, whole.width, whole.height}),
              (std::vector<double>{0, 0, 400, 311}));
    // Minimum and maximum both equal the fixed width, and the next loop does the same for the
    // height, so the limits leave no room for resizing.
    for (const auto* limit : {&window.xMinimum, &window.xMaximum})
        EXPECT_TRUE(!limit->named && limit->absolute == 400);
    for (const auto* limit : {&window.yMinimum, &window.yMaximum})
        EXPECT_TRUE(!limit->named && limit->absolute == 311);
    EXPECT_EQ(main->GetSkin()->name, u"Sprayline.MasterBackground");
    EXPECT_EQ(main->GetSkin()->lookList, factory->FindLookList(u"Sprayline.BackgroundImage"));

    // Both maps are keyed by control name, so a repeated name would overwrite the earlier entry.
    // The pointers in children refer to descriptors reached through main, which stays alive to the
    // end of the test.
    std::map<std::u16string, Rect> places;
    std::map<std::u16string, const LControlDescriptor*> children;
    for (uint32_t index = 0; index < main->GetChildren().GetCount(); ++index) {
        const LControlDescriptor& child = **main->GetChildren().GetItem(index);
        children[child.GetName().GetBuffer()] = &child;
        // The right side of an assignment is evaluated first, so Place sees only the children
        // before this one. A control that named itself or a later control as its sibling would not
        // be found.
        places[child.GetName().GetBuffer()] = Place(*child.GetLayout(), 400, 311, places);
        const Rect& place = places[child.GetName().GetBuffer()];
        EXPECT_TRUE(place.x >= 0 && place.y >= 0 && place.x + place.width <= 400 &&
                    place.y + place.height <= 311)
            << Printable(child.GetName());
        const LookList& looks = *child.GetSkin()->lookList;
        if (child.GetClassName() == u"Framework.Label") {
            // Starting at 20 with a width of 360, a label ends at 380 and leaves the same margin
            // of 20 on both sides of the 400 wide window.
            EXPECT_EQ(place.x, 20);
            EXPECT_EQ(place.width, 360);
            EXPECT_EQ(child.GetLayout()->textOverflowX, LLayoutDescriptor::kWrap);
        }
        if (child.GetClassName() == u"Framework.Button") {
            // Must be fatal, because the loop below indexes all fourteen slots. Each slot needs
            // the same 0.5 alignment on both axes, so the text is aligned alike whichever look is
            // in use.
            ASSERT_EQ(looks.GetCount(), 14u);
            for (uint32_t slot = 0; slot < 14; ++slot) {
                const LLookDescriptor& look = **looks.GetItem(slot);
                EXPECT_TRUE(look.hasTextProperties && look.text.hAlign == 0.5f && look.text.vAlign == 0.5f);
            }
        }
    }
    // The versions stand in a column below the menu bar, the messages in one below the rule at 78 that parts
    // them; the messages, as high as their texts, stand at its top while they hold none.
    for (const auto& [name, y] : std::map<std::u16string, double>{{u"labelDeviceFirmwareVersion", 34},
                                                                  {u"labelFileFirmwareVersion", 52},
                                                                  {u"labelDeviceInformation", 88},
                                                                  {u"labelFirmwareFileInformation", 88},
                                                                  {u"labelUpdateProcessInformation", 88},
                                                                  {u"labelDeviceCannotUpdateError", 88}})
        EXPECT_EQ(places[name].y, y) << Printable(name.c_str());
    // The y values above would also come out right with fixed numbers. This checks that these four
    // labels really are placed against a sibling, so that they follow it when it moves or changes
    // height.
    for (const char16_t* name : {u"labelFirmwareFileInformation", u"labelFileFirmwareVersion",
                                 u"labelUpdateProcessInformation", u"labelDeviceCannotUpdateError"})
        EXPECT_EQ(children[name]->GetLayout()->yPosition.reference, LLayoutDescriptor::kPositionSibling)
            << Printable(name);

    // Looking up an absent name in the map yields a Rect of zeros, which the comparison below
    // rejects.
    const Rect bar = places[u"progressBar"];
    EXPECT_EQ((std::vector<double>{bar.x, bar.y, bar.width, bar.height}),
              (std::vector<double>{20, 214, 360, 50}));

    // Every label's look writes with a solid colorizer fill.
    std::vector<const LControlDescriptor*> labels;
    for (const auto& [name, child] : children) {
        if (child->GetClassName() == u"Framework.Label")
            labels.push_back(child);
    }
    const LControlDescriptor& progress = *children[u"progressBar"];
    for (uint32_t index = 0; index < progress.GetChildren().GetCount(); ++index) {
        const LControlDescriptor& child = **progress.GetChildren().GetItem(index);
        // Children of the bar are placed in its own frame, so the extents are the bar's 360 by 50
        // and not the window's. No sibling map is passed, so each of them must be placed against
        // the frame.
        const Rect place = Place(*child.GetLayout(), 360, 50);
        EXPECT_TRUE(place.x >= 0 && place.y >= 0 && place.x + place.width <= 360 &&
                    place.y + place.height <= 50)
            << Printable(child.GetName());
        if (child.GetClassName() == u"Framework.Label")
            labels.push_back(&child);
    }
    // Index 0 is the activeOverlay panel, the first child of the bar in the tree the last test
    // expects.
    const Rect overlay = Place(*progress.GetChildren().GetItem(0)->Get()->GetLayout(), 360, 50);
    EXPECT_EQ((std::vector<double>{overlay.x, overlay.y}), (std::vector<double>{2, 2}));
    // Six labels directly under the main control and three inside the progress bar. The exact
    // count keeps the loop below from passing over a label that was lost or given another class.
    ASSERT_EQ(labels.size(), 9u);
    for (const LControlDescriptor* label : labels) {
        const LookList& looks = *label->GetSkin()->lookList;
        ASSERT_GE(looks.GetCount(), 1u);
        const LLookDescriptor& look = **looks.GetItem(0);
        // Fatal because the next line dereferences the foreground part.
        ASSERT_TRUE(look.hasTextProperties && look.textForegroundPart) << Printable(label->GetName());
        const LVisualPartDescriptor& foreground = *look.textForegroundPart;
        EXPECT_TRUE(foreground.image.reference.IsEmpty() && foreground.colorizer &&
                    foreground.colorizer->type == LColorizer::kSolid)
            << Printable(label->GetName());
    }

    // The update, scan, next and restart buttons share one place: no two of them show at once.
    const std::set<std::u16string> shared = {u"buttonUpdateFirmware", u"buttonScanForDevice",
                                             u"buttonManualDeviceReadyForUpdateButton",
                                             u"buttonReinitialize"};
    for (const auto& name : shared) {
        const Rect& place = places[name];
        EXPECT_EQ((std::vector<double>{place.x, place.y, place.width, place.height}),
                  (std::vector<double>{20, 270, 170, 30}));
    }
    // The menu bar fills the strip along the top, the rest lies below it. Which controls show together, and
    // that they do not overlap then, the window's screens test checks.
    const Rect menu = places[u"mainMenu"];
    EXPECT_EQ((std::vector<double>{menu.x, menu.y, menu.width, menu.height}),
              (std::vector<double>{0, 0, 400, 24}));
    EXPECT_TRUE(children[u"mainMenu"]->GetLayout()->visible);
    for (const auto& [name, place] : places)
        EXPECT_TRUE(name == u"mainMenu" || place.y >= 24) << Printable(name.c_str());
}

// The tool tip of every control: above all else, not clipped, 22 pixels high and growing with its text.
TEST(SkinDocumentTest, TheToolTip) {
    const RCPtr<LControlFactory> factory = LoadAll(u"::");
    const RCPtr<LControlDescriptor> tip = factory->FindControlDescriptor(u"toolTip");
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->GetClassName(), u"Framework.ToolTip");
    const LLayoutDescriptor& layout = *tip->GetLayout();
    EXPECT_EQ(layout.zOrder, 9999);
    EXPECT_FALSE(layout.clipToParent);
    EXPECT_EQ(layout.ySize.absolute, 22);
    // Unlike the labels of the main control, which wrap at a fixed width, the tip expands on both
    // axes, so its height of 22 is where it starts and not a limit.
    EXPECT_EQ(layout.textOverflowX, LLayoutDescriptor::kExpand);
    EXPECT_EQ(layout.textOverflowY, LLayoutDescriptor::kExpand);
    const LLookDescriptor& look = **tip->GetSkin()->lookList->GetItem(0);
    EXPECT_TRUE(look.hasTextProperties && look.textForegroundPart);
}

TEST(SkinDocumentTest, TheRegisteredClassesBuildTheWholeTree) {
    const RCPtr<LControlFactory> factory = LoadAll(u"::");
    // Registration has to come before the tree is created. Every name gets the same create
    // function, which is what lets the casts to TestControl below succeed whatever class a
    // descriptor names.
    for (const char16_t* name : kControlClassNames)
        factory->RegisterControlCreateFunction(name, &TestControl::Create);
    // Declared before main, so on leaving the test main's reference is released while the
    // application still exists.
    TestSupport::FakeApplication application;
    application.factory = factory;
    RCPtr<LControl> main;
    ASSERT_TRUE(factory->CreateControlByName(main, u"mainControl", RCPtr<LRootWindow>()));
    // Tree writes a control's name followed by its children in square brackets, separated by
    // spaces. The adjacent literals join into one string, so the space at the end of a piece is
    // part of the expected text.
    EXPECT_EQ(
        dynamic_cast<const TestControl&>(*main).Tree(),
        "mainControl[mainMenu[templateMenu[popupMenu[vBar[dec channel[thumb] inc] "
        "templateItem[checkBox hotKeyLabel]]]] "
        "labelDeviceInformation labelFirmwareFileInformation labelDeviceFirmwareVersion "
        "labelFileFirmwareVersion labelUpdateProcessInformation labelDeviceCannotUpdateError "
        "progressBar[activeOverlay percentCompleteLabel labelPercentComplete timeRemainingLabel] "
        "buttonUpdateFirmware buttonScanForDevice buttonManualDeviceReadyForUpdateButton buttonReinitialize "
        "buttonExit]");

    const std::map<std::u16string, std::u16string> classes = {
        {u"activeOverlay", u"Framework.Panel"},        {u"percentCompleteLabel", u"Framework.Label"},
        {u"timeRemainingLabel", u"Framework.Label"},   {u"labelPercentComplete", u"Framework.Label"},
        {u"progressBar", u"Framework.ProgressBar"},    {u"buttonExit", u"Framework.Button"},
        {u"buttonScanForDevice", u"Framework.Button"}, {u"labelDeviceInformation", u"Framework.Label"},
    };
    const auto& tree = dynamic_cast<const TestControl&>(*main);
    const auto& bar = dynamic_cast<const TestControl&>(*tree.FindChildByName(u"progressBar"));
    // The names come from two levels: buttonExit stands under the main control, activeOverlay
    // under the progress bar. A name the main control doesn't find is looked up in the bar, and
    // only a miss in both fails the test.
    for (const auto& [name, className] : classes) {
        RCPtr<LControl> control = tree.FindChildByName(name.c_str());
        if (!control)
            control = bar.FindChildByName(name.c_str());
        ASSERT_TRUE(control) << Printable(name.c_str());
        EXPECT_EQ(control->GetDescriptor()->GetClassName(), className.c_str()) << Printable(name.c_str());
    }
    // Each control's table: the label of the progress bar's own label.
    WString percent;
    // The label's table is found through the progress bar control that holds it together with the
    // label's own name.
    const RCPtr<LStringTable> table =
        factory->GetControlStringTable(tree.FindChildByName(u"progressBar").Get(), u"labelPercentComplete");
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->GetString(u"LABEL", percent));
    EXPECT_EQ(percent, u"%");
}

} // namespace
} // namespace OV
