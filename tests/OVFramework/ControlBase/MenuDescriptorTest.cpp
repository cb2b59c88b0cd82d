/*
 * Checks how menus are built from key and text pairs, edited, cloned and freed. Most tests build a
 * tree, turn it into one line of text with MenuText and compare that line. In it, brackets hold a
 * submenu, angle brackets a status text, the ID follows the equals sign and --- is a separator.
 * Parents own their items by reference count, and the lifetime test follows this with items that
 * count themselves.
 */
#include "MenuText.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace OV {
namespace {

using Paths = std::initializer_list<std::pair<const char16_t*, const char16_t*>>;

Array<LStringTable::Entry> Pairs(Paths paths) {
    Array<LStringTable::Entry> pairs;
    for (const auto& [key, text] : paths)
        pairs.Add(LStringTable::Entry{WString(key), WString(text)});
    return pairs;
}

RCPtr<LMenuDescriptor> Build(Paths paths) {
    RCPtr<LMenuDescriptor> menu;
    // The menu starts out null, so each call gets a menu of its own or the shared empty one, not a
    // refilled earlier one.
    return LMenuDescriptor::BuildFromItemPaths(menu, Pairs(paths));
}

// An item that counts the items alive, so that a test sees a tree go.
class CountedItem : public LMenuItemDescriptor {
public:
    // The text doubles as the ID, which is why such an item prints as child=child.
    explicit CountedItem(const char16_t* text) : LMenuItemDescriptor(text, text, true, false, false) {
        ++alive;
    }
    static inline int alive = 0;

protected:
    // With a protected destructor an item cannot live on the stack or be deleted from a test; it
    // goes when its last reference is released.
    ~CountedItem() override { --alive; }
};

TEST(MenuDescriptorTest, ItemPathsBuildTheMenuTree) {
    // A key is an optional submenu name, an index and an ID, and a trailing dot makes the item a
    // submenu. Indexes must follow on from 0, so 02 after 00 is dropped. An entry that leads back
    // to a menu being built is skipped but still uses up its index, so B.1.X survives after B.0.A.
    // is left out. Cut to 32 bits, 4294967296 would become 0 and wrongly let its item in.
    const struct {
        const char* what;
        Paths paths;
        std::string expected;
    } cases[] = {
        {"items, a separator and a status text",
         {{u"00.CUT", u"Cut|Ctrl+X"}, {u"01.-", u""}, {u"02.PASTE", u"Paste"}},
         "Cut <Ctrl+X>=CUT, ---, Paste=PASTE"},
        {"an index out of order", {{u"00.A", u"A"}, {u"02.B", u"B"}}, "A=A"},
        {"a submenu", {{u"0.EDIT.", u"Edit"}, {u"EDIT.0.UNDO", u"Undo"}}, "Edit[Undo=UNDO]"},
        {"a submenu without entries", {{u"0.EDIT.", u"Edit"}}, ""},
        {"a key without a dot", {{u"NODOT", u"x"}, {u"0.A", u"a"}}, "a=A"},
        {"the status text is all after the first bar", {{u"0.A", u"a|b|c"}}, "a <b|c>=A"},
        {"submenus that name each other",
         {{u"0.A.", u"A"}, {u"A.0.B.", u"B"}, {u"B.0.A.", u"back"}, {u"B.1.X", u"x"}},
         "A[B[x=X]]"},
        {"a submenu that names itself", {{u"0.A.", u"A"}, {u"A.0.A.", u"self"}, {u"A.1.Y", u"y"}}, "A[y=Y]"},
        {"an index beyond 32 bits",
         {{u"4294967296.A", u"a"}, {u"0.B", u"b"}, {u"0.S.", u"S"}, {u"S.4294967297.X", u"x"}},
         "b=B"},
        {"an index that is no number", {{u"0x.A", u"a"}, {u"0.S.", u"S"}, {u"S.x.X", u"x"}}, "S"},
    };
    for (const auto& c : cases) {
        const RCPtr<LMenuDescriptor> menu = Build(c.paths);
        EXPECT_EQ(MenuText(*menu), c.expected) << c.what;
        if (c.expected.empty()) {
            // An empty result is the shared empty menu object itself, not merely a menu with no
            // items.
            EXPECT_EQ(menu, LMenuDescriptor::GetEmptyMenu()) << c.what;
        }
    }
}

TEST(MenuDescriptorTest, ItemInfoFailsAtTheCountWithEmptyValues) {
    const RCPtr<LMenuDescriptor> menu = Build({{u"00.CUT", u"Cut|Ctrl+X"}, {u"01.-", u""}});
    LMenuItemInfo info;
    EXPECT_EQ(menu->GetItemInfo(0, info), S_OK);
    EXPECT_TRUE(info.enabled);
    EXPECT_FALSE(info.checked);
    EXPECT_EQ(info.text, u"Cut");
    EXPECT_EQ(menu->GetItemInfo(1, info), S_OK);
    EXPECT_TRUE(info.enabled) << "a separator";
    EXPECT_EQ(info.text, u"");

    // Stale values go in first, so the checks below prove that a failing call clears every field.
    info = {true, true, WString(u"stale")};
    EXPECT_EQ(menu->GetItemInfo(2, info), E_INVALIDARG);
    EXPECT_FALSE(info.enabled);
    EXPECT_FALSE(info.checked);
    EXPECT_EQ(info.text, u"");
}

TEST(MenuDescriptorTest, InsertingRefusesPositionsBeyondTheCountAndItemsThatWouldMakeACycle) {
    const RCPtr<LMenuDescriptor> menu = LMenuDescriptor::Create();
    EXPECT_EQ(menu->AddItem(0, u"b", u"B", true, true), 0);
    // Inserting at 0 moves b to position 1. The return value is the position taken, and a position
    // equal to the count appends, as the separator at 2 does.
    EXPECT_EQ(menu->AddItem(0, u"a", u"A", false, false), 0);
    EXPECT_EQ(menu->InsertSeparator(2), 2);
    // Three items are held now, so 3 would still append and 4 is the first position refused.
    EXPECT_EQ(menu->AddItem(4, u"x", u"X", true, false), E_INVALIDARG);
    EXPECT_EQ(menu->InsertSeparator(4), E_INVALIDARG);
    EXPECT_EQ(MenuText(*menu), "a=A, b=B, ---");
    EXPECT_EQ(menu->GetItem(0)->GetParent(), menu);
    EXPECT_FALSE(menu->GetItem(3));

    const RCPtr<LMenuItemDescriptor> sub = menu->GetItem(1);
    const RCPtr<LMenuItemDescriptor> loose(new LMenuItemDescriptor(u"l", u"L", true, false, false));
    EXPECT_EQ(sub->InsertItem(0, loose), 0);
    EXPECT_EQ(menu->InsertItem(0, RCPtr<LMenuItemDescriptor>()), E_INVALIDARG) << "no item";
    EXPECT_EQ(menu->InsertItem(0, sub), E_INVALIDARG) << "an item held already";
    const RCPtr<LMenuItemDescriptor> top(new LMenuItemDescriptor(u"t", u"T", true, false, false));
    const RCPtr<LMenuItemDescriptor> inner(new LMenuItemDescriptor(u"i", u"I", true, false, false));
    EXPECT_EQ(top->InsertItem(0, inner), 0);
    // Nothing holds top, so the check for an item already held cannot refuse it. The refusal has
    // to come from finding top among the parents of inner.
    EXPECT_EQ(inner->InsertItem(0, top), E_INVALIDARG) << "into its own submenu";
    EXPECT_EQ(top->InsertItem(0, top), E_INVALIDARG) << "into itself";
    EXPECT_EQ(MenuText(*menu), "a=A, b=B[l=L], ---");
}

TEST(MenuDescriptorTest, ACloneIsIndependentOfItsSource) {
    const RCPtr<LMenuDescriptor> source = Build(
        {{u"0.EDIT.", u"Edit|Changes"}, {u"1.-", u""}, {u"EDIT.0.UNDO", u"Undo"}, {u"EDIT.1.REDO", u"Redo"}});
    // Changes an item one level down before cloning, so that the copy has to carry hot key, check
    // mark and enabled state through the submenu too.
    const RCPtr<LMenuItemDescriptor> undo = source->GetItem(0)->GetItem(0);
    undo->SetHotKeyText(u"Ctrl+Z");
    undo->SetChecked(true);
    undo->SetEnabled(false);

    const RCPtr<LMenuDescriptor> copy = source->Clone();
    EXPECT_EQ(MenuText(*copy), "Edit <Changes>[Undo=UNDO, Redo=REDO], ---");
    EXPECT_FALSE(copy->GetParent());
    const RCPtr<LMenuItemDescriptor> edit = copy->GetItem(0);
    EXPECT_EQ(edit->GetParent(), copy);
    const RCPtr<LMenuItemDescriptor> copiedUndo = edit->GetItem(0);
    EXPECT_NE(copiedUndo, undo);
    EXPECT_EQ(copiedUndo->GetParent(), edit);
    EXPECT_EQ(copiedUndo->GetHotKeyText(), u"Ctrl+Z");
    EXPECT_TRUE(copiedUndo->IsChecked());
    EXPECT_FALSE(copiedUndo->IsEnabled());
    EXPECT_TRUE(copy->GetItem(1)->IsSeparator());

    // Adds to, edits and finally empties the source. Any item shared between the two trees would
    // show up in the copy's text or hot key.
    source->GetItem(0)->AddItem(0, u"new", u"NEW", true, false);
    undo->SetHotKeyText(u"");
    source->ReleaseInternalReferences();
    EXPECT_EQ(MenuText(*copy), "Edit <Changes>[Undo=UNDO, Redo=REDO], ---");
    EXPECT_EQ(copiedUndo->GetHotKeyText(), u"Ctrl+Z");
}

TEST(MenuDescriptorTest, ReleasingAMenuFreesEveryItemWithItsSubmenu) {
    CountedItem::alive = 0;
    {
        const RCPtr<LMenuDescriptor> menu = LMenuDescriptor::Create();
        const RCPtr<LMenuItemDescriptor> outer(new CountedItem(u"outer"));
        const RCPtr<LMenuItemDescriptor> inner(new CountedItem(u"inner"));
        menu->InsertItem(0, outer);
        menu->InsertItem(1, RCPtr<LMenuItemDescriptor>(new CountedItem(u"second")));
        outer->InsertItem(0, inner);
        inner->InsertItem(0, RCPtr<LMenuItemDescriptor>(new CountedItem(u"deepest")));
        EXPECT_EQ(CountedItem::alive, 4);
    }
    // Items know their parent as well as being held by it. If that link counted as a reference,
    // each pair would keep itself alive and the count would stay above 0.
    EXPECT_EQ(CountedItem::alive, 0);

    // An item held from outside outlives its menu, with its own submenu.
    RCPtr<LMenuItemDescriptor> kept;
    {
        const RCPtr<LMenuDescriptor> menu = LMenuDescriptor::Create();
        kept = RCPtr<LMenuItemDescriptor>(new CountedItem(u"kept"));
        menu->InsertItem(0, kept);
        kept->InsertItem(0, RCPtr<LMenuItemDescriptor>(new CountedItem(u"child")));
    }
    EXPECT_EQ(CountedItem::alive, 2);
    // The parent link is cleared when the menu goes, so an item that outlives it does not point to
    // a freed menu.
    EXPECT_FALSE(kept->GetParent());
    EXPECT_EQ(MenuText(*kept), "child=child");
    kept = nullptr;
    EXPECT_EQ(CountedItem::alive, 0);
}

TEST(MenuDescriptorTest, BuildingReusesTheGivenMenuButNeverFillsTheEmptyOne) {
    RCPtr<LMenuDescriptor> menu;
    LMenuDescriptor::BuildFromItemPaths(menu, Pairs({}));
    EXPECT_EQ(menu, LMenuDescriptor::GetEmptyMenu());
    // The variable now holds the shared empty menu. Filling it in place would give items to
    // everyone who uses that object, so a new menu has to replace it.
    LMenuDescriptor::BuildFromItemPaths(menu, Pairs({{u"0.A", u"a"}}));
    EXPECT_NE(menu, LMenuDescriptor::GetEmptyMenu());
    EXPECT_EQ(LMenuDescriptor::GetEmptyMenu()->GetItemCount(), 0u);

    const LMenuDescriptor* given = menu.Get();
    LMenuDescriptor::BuildFromItemPaths(menu, Pairs({{u"0.B", u"b"}}));
    EXPECT_EQ(menu.Get(), given);
    // The object is the same but its old item is gone: building replaces the contents and does not
    // append to them.
    EXPECT_EQ(MenuText(*menu), "b=B");
}

} // namespace
} // namespace OV
