/*
 * Each test drives an LControlFactory over one small skin held in memory. The fixture loads the
 * string tables, then the skin, then registers one creation function for two of the class names
 * the skin uses; the tests ask by name for descriptors, controls and string tables. The
 * descriptors are shared objects: creating a control writes into its descriptor, the control
 * points back at it, and a clone takes over what creation left there. A class name with no
 * registered function leads to the error path.
 */
#include "OVFramework/ControlBase/ControlFactory.h"
#include "OVFramework/ControlBase/RootWindow.h"

#include "fuzz/TestControl.h"
#include "tests/Support/FakeApplication.h"
#include "tests/Support/PrintableString.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace OV {
namespace {

// The order and the gaps here carry the tests. "child" stands before "label" but has the higher
// LayoutOrder, so "label" must come first in the created tree. In "broken" the good child precedes
// the bad one, so the failure comes when part of the tree is already built.
const char kSkin[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Root>
  <Application Name="Sprayline"/>
  <StringTable ID="Framework.Panel|child"><String ID="LABEL"><Locale LCID="9">child text</Locale></String></StringTable>
  <StringTable ID="Sprayline|main"><String ID="LABEL"><Locale LCID="9">main text</Locale></String></StringTable>
  <Skins><Skin Name="S">
    <SubControl Name="main" Class="Framework.Panel">
      <SubControl Name="child" Class="Framework.Panel" LayoutOrder="2">
        <SubControl Name="grandchild" Class="Framework.Label"/>
      </SubControl>
      <SubControl Name="label" Class="Framework.Label" LayoutOrder="1"/>
    </SubControl>
    <SubControl Name="broken" Class="Framework.Panel">
      <SubControl Name="fine" Class="Framework.Label"/>
      <SubControl Name="unknown" Class="Framework.Unknown"/>
    </SubControl>
    <SubControl Name="hidden" Class="Framework.Label" IsVisible="False"/>
  </Skin></Skins>
</Root>
)";

class ControlFactoryTest : public ::testing::Test {
protected:
    ControlFactoryTest() {
        // The size less one leaves out the terminating null of the literal, so the document holds
        // nothing but the XML text.
        const XMLDocument document{u"skin", std::vector<char>(kSkin, kSkin + sizeof kSkin - 1)};
        // The strings are stored under LCID 9, the primary language in the low ten bits of 0x0409,
        // and the tests expect them to be found by the full id.
        m_factory->LoadStringTableDocuments(&document, nullptr, 0x0409);
        EXPECT_EQ(m_factory->LoadSkinDocument(document), S_OK);
        for (const char16_t* name : {u"Framework.Panel", u"Framework.Label"})
            m_factory->RegisterControlCreateFunction(name, &TestControl::Create);
        m_application.factory = m_factory;
    }

    RCPtr<LControlFactory> m_factory{new LControlFactory(u"Sprayline")};
    TestSupport::FakeApplication m_application;
};

// Has the signature of a creation function but hands the pointer back untouched. The tests need
// its address, as a value that differs from TestControl::Create.
RCPtr<LControl>& OtherCreate(RCPtr<LControl>& out, const RCPtr<LControl>&, const RCPtr<LControlDescriptor>&) {
    return out;
}

// A null table leaves the preset "(none)" in place, which lets one string comparison cover both a
// missing table and a wrong text.
std::string Label(const RCPtr<LStringTable>& table) {
    WString text(u"(none)");
    if (table)
        table->GetString(u"LABEL", text);
    return Printable(text);
}

TEST_F(ControlFactoryTest, CreatesATreeByNameThroughTheRegisteredClasses) {
    // The first registration of a class stays.
    EXPECT_EQ(m_factory->RegisterControlCreateFunction(u"Framework.Panel", &OtherCreate), S_OK);
    ControlCreateFunction function = nullptr;
    EXPECT_EQ(m_factory->GetControlCreateFunction(u"Framework.Panel", function), S_OK);
    EXPECT_EQ(function, &TestControl::Create);

    const RCPtr<LRootWindow> rootWindow = LRootWindow::Create(RCPtr<LRenderer>(), nullptr);
    RCPtr<LControl> main;
    ASSERT_TRUE(m_factory->CreateControlByName(main, u"main", rootWindow));
    const auto& tree = dynamic_cast<const TestControl&>(*main);
    EXPECT_EQ(tree.Tree(), "main[label child[grandchild]]");
    EXPECT_EQ(main->GetRootWindow(), rootWindow);
    EXPECT_FALSE(main->GetParent());
    // This compares pointers: the control holds the very descriptor that the factory finds, not an
    // equal copy.
    EXPECT_EQ(main->GetDescriptor(), m_factory->FindControlDescriptor(u"main"));
    EXPECT_EQ(main->GetDescriptor()->GetCreateFunction(), &TestControl::Create);

    const RCPtr<LControl> child = main->FindChildByName(u"child");
    ASSERT_TRUE(child);
    EXPECT_EQ(child->GetParent(), main);
    // A control with a parent is no top-level control.
    EXPECT_EQ(child->SetRootWindow(rootWindow), E_FAIL);
    EXPECT_FALSE(child->GetRootWindow());

    // Tables: the parent's class and the name; the application's name for a top-level control.
    EXPECT_EQ(Label(m_factory->GetControlStringTable(nullptr, u"main")), "main text");
    // The key is built from the parent's class, so "child" under main reads
    // "Framework.Panel|child". The next two lookups ask for "Framework.Panel|label" and
    // "Sprayline|child", which the skin does not define.
    EXPECT_EQ(Label(m_factory->GetControlStringTable(main.Get(), u"child")), "child text");
    EXPECT_EQ(Label(m_factory->GetControlStringTable(main.Get(), u"label")), "(none)");
    EXPECT_EQ(Label(m_factory->GetControlStringTable(nullptr, u"child")), "(none)");
    // This parent was made without a descriptor and so has no class from the skin. The lookup must
    // not fall back to the application's name, or it would find "Sprayline|main".
    const RCPtr<LControl> orphan(new LControl(RCPtr<LControl>(), u"x"));
    EXPECT_EQ(Label(m_factory->GetControlStringTable(orphan.Get(), u"main")), "(none)");

    // A name the skin lacks gives no control.
    RCPtr<LControl> none = main;
    // The pointer goes in holding main, so the empty result cannot be a leftover of an empty
    // argument.
    EXPECT_FALSE(m_factory->CreateControlByName(none, u"nothing", rootWindow));
}

TEST_F(ControlFactoryTest, ATopLevelControlIsMadeVisible) {
    const RCPtr<LControlDescriptor> hidden = m_factory->FindControlDescriptor(u"hidden");
    ASSERT_TRUE(hidden);
    // Clearing the flag by hand keeps the test independent of how the skin's IsVisible text was
    // read.
    hidden->GetLayout()->visible = false;
    RCPtr<LControl> control;
    ASSERT_TRUE(m_factory->CreateControlByName(control, u"hidden", RCPtr<LRootWindow>()));
    // Creation sets the flag in the shared layout, so the change shows through the descriptor
    // fetched before the control was made.
    EXPECT_TRUE(hidden->GetLayout()->visible);
}

TEST_F(ControlFactoryTest, AnUnknownClassRaisesOnEveryCreation) {
    // The message is compared whole, number included, so a change to any part of it in the factory
    // has to be repeated here.
    const char text[] =
        "Runtime Error : OV::LControlFactory::GetControlCreateFunction : ControlBase\\ControlFactory : "
        "Line 51";
    // A recognisable value goes in, to show further down that a failed lookup leaves the output
    // argument as it was.
    ControlCreateFunction function = &OtherCreate;
    try {
        m_factory->GetControlCreateFunction(u"Framework.Unknown", function);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), text);
    }
    EXPECT_EQ(function, &OtherCreate);
    // Items count from zero, so 1 is "unknown", the second child of "broken".
    const RCPtr<LControlDescriptor> unknown =
        *m_factory->FindControlDescriptor(u"broken")->GetChildren().GetItem(1);
    // The second round shows that the first failure left nothing behind: the descriptor still has
    // no creation function, so the class is looked up again and raises again.
    for (int round = 0; round < 2; ++round) {
        RCPtr<LControl> control;
        try {
            m_factory->CreateControlByName(control, u"broken", RCPtr<LRootWindow>());
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), text);
        }
        EXPECT_FALSE(control);
        EXPECT_FALSE(unknown->GetCreateFunction());
    }
    // The half-built tree was released (LeakSanitizer checks at exit).
}

TEST_F(ControlFactoryTest, ClonesShareTheirChildren) {
    const RCPtr<LControlDescriptor> source = m_factory->FindControlDescriptor(u"main");
    RCPtr<LControl> created;
    // Creating from the source first fills in its creation function, which the clone is expected
    // to carry below.
    m_factory->CreateControl(created, source, RCPtr<LControl>());
    const RCPtr<LLayoutDescriptor> layout = LLayoutDescriptor::Create();
    RCPtr<LControlDescriptor> clone;
    ASSERT_TRUE(m_factory->CloneControlDescriptor(clone, source, layout, u"copy"));
    EXPECT_NE(clone, source);
    EXPECT_EQ(clone->GetName(), u"copy");
    EXPECT_EQ(clone->GetClassName(), u"Framework.Panel");
    EXPECT_EQ(clone->GetLayout(), layout);
    EXPECT_EQ(clone->GetSkin(), source->GetSkin());
    EXPECT_EQ(clone->GetParent(), source->GetParent());
    EXPECT_EQ(clone->GetCreateFunction(), &TestControl::Create);
    ASSERT_EQ(clone->GetChildren().GetCount(), 2u);
    // Equal pointers here mean that the clone refers to the same child descriptors, so a change to
    // a child through one shows in the other.
    EXPECT_EQ(*clone->GetChildren().GetItem(1), *source->GetChildren().GetItem(1));
    EXPECT_EQ(source->GetName(), u"main");
    EXPECT_FALSE(m_factory->CloneControlDescriptor(clone, RCPtr<LControlDescriptor>(), layout, u"copy"));
}

// Counts the calls and runs the base code, but answers 7, a result the tests can tell apart from
// the base's. ApplySkinToControl has to call the override and pass its result on unchanged.
class RecordingControl : public LControl {
public:
    using LControl::LControl;
    OVRESULT ApplyDescriptor(const RCPtr<LControlDescriptor>& descriptor) override {
        ++applied;
        LControl::ApplyDescriptor(descriptor);
        return 7;
    }
    int applied = 0;
};

TEST_F(ControlFactoryTest, ApplySkinToControlAppliesTheDescriptionOfItsName) {
    const RCPtr<RecordingControl> control(new RecordingControl(RCPtr<LControl>(), u"hidden"));
    EXPECT_EQ(m_factory->ApplySkinToControl(control), 7);
    EXPECT_EQ(control->applied, 1);
    EXPECT_EQ(control->GetDescriptor(), m_factory->FindControlDescriptor(u"hidden"));
    // The skin describes no "stranger", so the call must fail before it reaches ApplyDescriptor,
    // which the count of zero confirms.
    const RCPtr<RecordingControl> stranger(new RecordingControl(RCPtr<LControl>(), u"stranger"));
    EXPECT_EQ(m_factory->ApplySkinToControl(stranger), E_FAIL);
    EXPECT_EQ(stranger->applied, 0);
    EXPECT_EQ(m_factory->ApplySkinToControl(RCPtr<LControl>()), E_FAIL);
    EXPECT_EQ(control->ApplyDescriptor(RCPtr<LControlDescriptor>()), 7);
    // The qualified call bypasses the override and shows the base's own answer to a null
    // descriptor, which the 7 above hides.
    EXPECT_EQ(control->LControl::ApplyDescriptor(RCPtr<LControlDescriptor>()), E_INVALIDARG);
}

} // namespace
} // namespace OV
