#pragma once

#include "OVFramework/ControlBase/ControlDescriptor.h"
#include "OVFramework/ControlBase/InputParams.h"
#include "OVFramework/ControlBase/Look.h"
#include "OVFramework/ControlBase/MenuDescriptor.h"
#include "OVFramework/ControlBase/UITarget.h"
#include "OVFramework/Notification/NotificationCenter.h"
#include "OVFramework/Notification/NotificationClient.h"
#include "OVFramework/Notification/NotificationDistributor.h"
#include "OVFramework/Notification/NotificationHandler.h"
#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/ObjectBase/TaggableObject.h"
#include "OVFramework/Renderer/Renderer.h"
#include "OVFramework/System/GlobalHotKeyManager.h"
#include "OVFramework/System/KeyCode.h"
#include "OVFramework/Utilities/Graphics/PointT.h"
#include "OVFramework/Utilities/Graphics/RectT.h"
#include "OVFramework/Utilities/Storage/ArrayBuffer.h"
#include "OVFramework/Utilities/Storage/LStringTable.h"
#include "OVFramework/Utilities/Storage/RCPtrArray.h"
#include "OVFramework/Utilities/Storage/ReuseAllocator.h"
#include "OVFramework/Utilities/Storage/StringT.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace OV {

class LRootWindow;
class LControl;

// The controls that do not clip to their parents, collected while painting or repainting.
using UnclippedControlList = std::vector<RCPtr<LControl>>;

// The data of the condition notifications: the condition bits before and after, and the press point.
// One object is reused for every notification of its control.
class LConditionsParam : public virtual LRefCountedObject,
                         public ReuseAllocated<LConditionsParam, 64, false> {
public:
    // The bits that the change set, cleared, or either.
    int32_t WentOn() const { return newConditions & ~oldConditions; }
    int32_t WentOff() const { return oldConditions & ~newConditions; }
    int32_t Changed() const { return oldConditions ^ newConditions; }

    int32_t oldConditions = 0;
    int32_t newConditions = 0;
    double pressX = 0;
    double pressY = 0;
};

// The data of the item condition notifications of a list box: the item control's conditions, the item it
// shows, its active look (-1 for none) and whether the pointer is over it.
class LItemConditionsParam : public LConditionsParam {
public:
    int32_t itemIndex = 0;
    int32_t lookIndex = -1;
    bool pointerOver = false;
};

// The data of a value notification: the value 0..1 and the value in the control's range.
class LValueParam : public virtual LRefCountedObject, public ReuseAllocated<LValueParam, 64, false> {
public:
    double value = 0;
    double scaledValue = 0;
};

// The base of every control of the skinned user interface. A control is made by the create function of its
// class (ControlCreator) from a description of the skin, as a child of its parent or as the top-level
// control of a root window; it builds its children from the description and holds them.
class LControl : public LNotificationClient,
                 public LNotificationDistributor,
                 public LTaggableObject,
                 public UITarget,
                 public virtual LRefCountedObject {
public:
    enum Order : int32_t { kInsertionOrder = 0, kZOrder = 1, kTabOrder = 2 };

    // The children of a control: insertion order, and the z-order and tab order sorted when next read after
    // a change.
    class ChildControlList {
    public:
        explicit ChildControlList(LControl* owner) : m_owner(owner) {}
        ChildControlList(const ChildControlList&) = delete;
        ChildControlList& operator=(const ChildControlList&) = delete;
        virtual ~ChildControlList();

        // E_INVALIDARG for none, E_FAIL when a child of an equal name is there; else 0. The child's link
        // to its parent is an internal reference of the parent.
        OVRESULT Add(LControl* child);
        // The child's insertion index, or -1 when it is no child.
        int32_t Remove(LControl* child);
        // 1 when there was no child, else 0.
        OVRESULT RemoveAll();
        // The child at the index of the order; raises for an index not below the count and for an unknown
        // order.
        const RCPtr<LControl>& GetAt(uint32_t index, int32_t order);
        const RCPtr<LControl>& GetAt(uint32_t index, int32_t order) const;
        void Resort() const;

        uint32_t GetCount() const { return m_children.GetCount(); }
        // Marks the orders for sorting before their next use.
        void Changed() { ++m_changeCounter; }
        // The index of the child in the order, searched from the end; -1 when it is no child.
        int32_t IndexOf(const LControl* child, int32_t order) const;
        // The child of that name, or null.
        LControl* FindByName(std::u16string_view name) const;
        // Gives the child, one of this list's, a name no sibling has.
        void Rename(LControl* child, const WString& name);

    private:
        // Looked up by the text alone: a name given as a literal needs no string made for it.
        struct NameHash {
            using is_transparent = void;
            size_t operator()(std::u16string_view name) const {
                return std::hash<std::u16string_view>()(name);
            }
            size_t operator()(const WString& name) const { return (*this)(name.GetView()); }
        };
        struct NameEqual {
            using is_transparent = void;
            static std::u16string_view View(std::u16string_view name) { return name; }
            static std::u16string_view View(const WString& name) { return name.GetView(); }
            template <class A, class B>
            bool operator()(const A& a, const B& b) const {
                return View(a) == View(b);
            }
        };

        bool TabOrderLess(unsigned int a, unsigned int b) const;
        bool ZOrderLess(unsigned int a, unsigned int b) const;
        void SortIfChanged() const;
        const RCPtr<LControl>& At(uint32_t index, int32_t order, int indexLine, int orderLine) const;
        int32_t RemoveAt(uint32_t index);

        RCPtrArray<LControl, 1, 0> m_children;
        // Names are unique among siblings; lists of hundreds of children (list items) look names up often.
        std::unordered_map<WString, LControl*, NameHash, NameEqual> m_byName;
        mutable ArrayBuffer<unsigned int, 8, 0> m_tabOrder;
        mutable ArrayBuffer<unsigned int, 8, 0> m_zOrder;
        int32_t m_changeCounter = 1;
        mutable int32_t m_sortedAt = 0;
        LControl* m_owner;
    };

    // Attached to the parent when one is given: a control named like a sibling stays without parent.
    LControl(const RCPtr<LControl>& parent, const WString& name);

    const WString& GetName() const { return m_name; }
    const RCPtr<LControl>& GetParent() const { return m_parent; }
    // The description the control was built from; null until ApplyDescriptor.
    const RCPtr<LControlDescriptor>& GetDescriptor() const { return m_descriptor; }
    // The control's own copy of its layout rules; null until ApplyDescriptor.
    const RCPtr<LLayoutDescriptor>& GetLayout() const { return m_layout; }
    // The root window of a top-level control; none for every other control.
    const RCPtr<LRootWindow>& GetRootWindow() const { return m_rootWindow; }
    // The top-most ancestor, the control itself without parent.
    LControl* GetRootControl();
    // Whether the control (none answers false) is the ancestor or one of its descendants.
    static bool IsWithin(const LControl* control, const LControl& ancestor);
    // The root window of the top-most ancestor.
    const RCPtr<LRootWindow>& GetRootWindowRef();
    const RectT<double>& GetRect() const { return m_rect; }
    const WString& GetText() const { return m_text; }
    // The "TOOLTIP" string read at initialisation; a class may show another text.
    virtual const WString& GetToolTipText() const { return m_toolTipText; }
    double GetValue() const { return m_value; }
    bool IsDescriptorApplied() const { return m_descriptorApplied; }
    bool IsNotFocusableFlagSet() const { return m_notFocusable; }
    bool WantsTab() const { return m_wantsTab; }
    bool UsesParentToolTip() const { return m_useParentToolTip; }
    // Owners that make controls themselves (a list box's item controls) give them the parent's tool tip.
    void SetUseParentToolTip(bool use) { m_useParentToolTip = use; }
    int32_t GetUnclippedDescendantCount() const { return m_unclippedDescendants; }
    const ChildControlList& GetChildren() const { return m_children; }
    // The keys of the control's own commands ("LHK" of its string table); they send nothing by themselves.
    const RCPtr<LGlobalHotKeyManager>& GetLocalHotKeys() const { return m_localHotKeys; }
    // The control's strings, as the factory had them for its parent's class and its name; may be null.
    virtual RCPtr<LStringTable> GetStringTable() const { return m_stringTable; }
    // The text of the id in the control's string table; empty without one.
    WString GetLocalizedString(const char16_t* id) const;

    // 1 when the parent is already the given one, else 0; E_FAIL when the new parent has a child of this
    // name (the control then has no parent).
    OVRESULT SetParent(const RCPtr<LControl>& parent);
    // Only for a control without parent (E_FAIL otherwise). A root window gets the control's text as its
    // title and the control's tree re-registers its idle work there. 0.
    OVRESULT SetRootWindow(const RCPtr<LRootWindow>& rootWindow);

    // Set by the creator once the control is built: notifications reach its handlers from then on, and a
    // later ApplyDescriptor is a change of skin.
    void SetDescriptorApplied() { m_descriptorApplied = true; }

    // Children.
    RCPtr<LControl> FindChildByName(const WString& name) const;
    RCPtr<LControl> FindChildByName(const char16_t* name) const;
    int32_t IndexOfChild(const LControl* child, int32_t order) const {
        return m_children.IndexOf(child, order);
    }
    // 1 when the name is the child's already, E_FAIL when a sibling has it, E_INVALIDARG for no child of
    // this control; else 0, and later siblings' rules that named the old name name the new one.
    OVRESULT RenameChild(const RCPtr<LControl>& child, const WString& name);
    // Through the parent's RenameChild, whose result it answers; without a parent the name is taken. 0.
    OVRESULT SetName(const WString& name);

    // Idle work: while the count is above 0 the control receives the idle passes of its root window.
    OVRESULT BeginIdleProcessing();
    // E_FAIL at a count of 0, which stays 0.
    OVRESULT EndIdleProcessing();
    // Whether the control's idle work needs idle passes to keep coming (the loop sleeps while no control's
    // does); the base: while it takes part in them. Work that waits for what wakes the loop by itself needs
    // none.
    virtual bool NeedsIdlePasses() const { return m_idleCounter > 0; }
    // Hides the child now and closes it at the next idle pass. E_INVALIDARG for no child of this control.
    OVRESULT CloseChildDeferred(const RCPtr<LControl>& child);

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    OVRESULT ReleaseInternalReferences() override;

    // Edit commands (delete 0, cut 1, copy 2, paste 3) go to the edit target of the focused control: the
    // nearest control, going up, that takes them. The base takes none; PerformEdit raises unless overridden.
    virtual bool CanPerformEdit() const { return false; }
    virtual bool CanPerformEditOperation(int32_t /*operation*/) const { return false; }
    virtual OVRESULT PerformEdit(int32_t operation);
    virtual RCPtr<LControl> GetEditTarget();

    // The pointer distance that turns a press into a drag; E_INVALIDARG for a negative one.
    OVRESULT SetMode(int32_t dragThreshold);
    int32_t GetDragThreshold() const { return m_dragThreshold; }
    // Announces a notification of the id and data to the control's listeners.
    void SendNotification(NotificationID id, const RCPtr<LRefCountedObject>& data = nullptr);
    // Hands the receiver a notification of the id and data, with no sender.
    static void SendNotificationTo(const RCPtr<LNotificationReceiver>& receiver, const char16_t* id,
                                   const RCPtr<LRefCountedObject>& data);

    // Life cycle, in the creator's order.
    virtual OVRESULT ApplyDescriptor(const RCPtr<LControlDescriptor>& descriptor);
    virtual OVRESULT CreateChildren(const RCPtr<LControlDescriptor>& descriptor);
    virtual OVRESULT Initialize();
    virtual OVRESULT ApplyCreateParams();
    virtual OVRESULT LayoutParts() { return S_OK; }
    // E_FAIL for no child or no description, else SetParent's result; the description is applied only when
    // the child was attached.
    virtual OVRESULT AttachChild(const RCPtr<LControl>& child, const RCPtr<LControlDescriptor>& descriptor);
    // Hides the control, ends its idle work and takes it out of its tree.
    virtual OVRESULT Close();
    virtual OVRESULT OnRootWindowChanged();
    virtual void OnChildRemoved(const RCPtr<LControl>& /*child*/, int32_t /*index*/) {}
    virtual OVRESULT OnIdle() { return S_OK; }

    // Conditions, value, visibility, cursor (ControlConditions.cpp). The condition bits:
    static constexpr int32_t kHasFocus = 0x1;
    static constexpr int32_t kContainsFocus = 0x2;
    static constexpr int32_t kPointerOver = 0x4;
    static constexpr int32_t kCapture = 0x8;
    static constexpr int32_t kLeftPressed = 0x10;
    static constexpr int32_t kMiddlePressed = 0x20;
    static constexpr int32_t kRightPressed = 0x40;
    static constexpr int32_t kLeftDrag = 0x80;
    static constexpr int32_t kMiddleDrag = 0x100;
    static constexpr int32_t kRightDrag = 0x200;
    static constexpr int32_t kEnabled = 0x400;
    static constexpr int32_t kShowing = 0x800;
    // The pointer over the control, or the hover override set.
    static constexpr int32_t kHover = 0x1000;
    // The bits of the input flags, the enabled state and the showing state, each with the ancestors'.
    int32_t ComputeConditions() const;
    // The parameter of every condition notification, one object reused: a listener that keeps it copies it.
    const RCPtr<LConditionsParam>& GetConditionsParam() const { return m_conditionsParam; }
    // Runs before the notifications of a change of the bits.
    virtual OVRESULT OnConditionsChanged(const RCPtr<LConditionsParam>& /*conditions*/) { return S_OK; }
    // Hovered whatever the pointer does while set.
    void SetHoverOverride(bool hoverOverride);
    // Visible with a width and a height above 0, with the ancestors when asked.
    bool IsShowing(bool withAncestors) const;
    bool IsEnabled(bool withAncestors) const;
    virtual OVRESULT SetEnabled(bool enabled);
    // Whether the control is showing with its ancestors afterwards. The later siblings are laid out again,
    // since those placed against a hidden control close up over it.
    virtual bool SetVisible(bool visible);

    // The value is a position 0..1; its range maps it to a scaled value (scale type 1 logarithmic, 0
    // linear). SetValue limits the value to 0..1, ignores NaN, and answers the stored value.
    virtual double SetValue(double value);
    virtual OVRESULT OnValueChanged() { return S_OK; }
    // E_INVALIDARG for a scale type other than 0 and 1, or a logarithmic range not above 0; the value
    // stays as it is.
    virtual OVRESULT SetValueRange(double minimum, double maximum, int32_t scaleType);
    double NormalizedToValue(double normalized) const;
    double ValueToNormalized(double value) const;
    // Sets the label: 0 when the text changed, 1 when it was that text already.
    virtual OVRESULT SetValueFromText(const WString& text);

    // The control's own cursor (0: none), shown while the pointer is over it.
    void SetCursor(uintptr_t cursor);
    // Gives the root window the own cursor, or the default arrow without one; answers the previous cursor.
    uintptr_t ApplyCursor();

    // The one updater through which menus ask the control for the state of their items.
    const RCPtr<LMenuItemUpdater>& GetMenuItemUpdater();
    // May change what the menu shows of the item (MenuItemUpdater.h); 1 when the control does not decide.
    virtual int32_t GetMenuItemState(const LMenuDescriptor* /*menu*/, int32_t /*index*/,
                                     const WString& /*identifier*/, LMenuItemInfo& /*information*/) {
        return 1;
    }

    // Mouse input (ControlInput.cpp). A control takes input while it shows with its ancestors and is
    // enabled with them; one that does not answers the mouse entry points with 1, not handled.
    bool TakesInput() const;
    int32_t OnMouseEnter() override;
    int32_t OnMouseMove(const RCPtr<LPointWithModifiersParam>& param) override;
    int32_t OnMouseDown(const RCPtr<LMouseButtonParam>& param) override;
    int32_t OnMouseUp(const RCPtr<LMouseButtonParam>& param) override;
    int32_t OnMouseLeave() override;
    // Takes the capture for a held button (1, 2 or 4) pressed at the point (own coordinates), or without a
    // press for button 0. 1 when refused.
    int32_t BeginButtonCapture(int32_t button, int32_t x, int32_t y) override;
    int32_t OnCaptureLost() override;
    int32_t OnKeyDown(const RCPtr<LKeyParam>& key) override;
    int32_t OnMouseWheel(const RCPtr<LMouseWheelParam>& param) override;
    int32_t OnMouseHWheel(const RCPtr<LMouseWheelParam>& param) override;
    virtual OVRESULT OnLeftButtonDown(const RCPtr<LMouseButtonParam>& /*param*/) { return S_OK; }
    virtual OVRESULT OnLeftButtonUp(const RCPtr<LMouseButtonParam>& /*param*/) { return S_OK; }
    virtual OVRESULT OnMiddleButtonDown(const RCPtr<LMouseButtonParam>& /*param*/) { return S_OK; }
    virtual OVRESULT OnMiddleButtonUp(const RCPtr<LMouseButtonParam>& /*param*/) { return S_OK; }
    virtual OVRESULT OnRightButtonDown(const RCPtr<LMouseButtonParam>& /*param*/) { return S_OK; }
    virtual OVRESULT OnRightButtonUp(const RCPtr<LMouseButtonParam>& /*param*/) { return S_OK; }
    virtual OVRESULT OnMouseMoved(const RCPtr<LPointWithModifiersParam>& /*param*/) { return S_OK; }
    // 1: not handled, the wheel goes on.
    virtual int32_t OnMouseWheelVertical(const RCPtr<LMouseWheelParam>& /*param*/) { return 1; }
    virtual int32_t OnMouseWheelHorizontal(const RCPtr<LMouseWheelParam>& /*param*/) { return 1; }
    // Offers the wheel to the control, then to its parent, or from a control that does not clip to the
    // control beneath it. -1 without a parameter, 1 when nobody took it.
    int32_t DispatchMouseWheel(const RCPtr<LMouseWheelParam>& param);
    // Clicks by button; E_INVALIDARG for no parameter or another button.
    virtual OVRESULT OnClick(const RCPtr<LMouseButtonParam>& param);
    virtual OVRESULT OnLeftClick(const RCPtr<LMouseButtonParam>& param);
    virtual OVRESULT OnMiddleClick(const RCPtr<LMouseButtonParam>& param);
    virtual OVRESULT OnRightClick(const RCPtr<LMouseButtonParam>& param);
    virtual OVRESULT OnBeforeLeftClick(const RCPtr<LMouseButtonParam>& /*param*/) { return S_OK; }
    virtual OVRESULT OnBeforeMiddleClick(const RCPtr<LMouseButtonParam>& /*param*/) { return S_OK; }
    virtual OVRESULT OnBeforeRightClick(const RCPtr<LMouseButtonParam>& /*param*/) { return S_OK; }

    // Context menus (ControlMenus.cpp). A right click opens the context menu after "NID_RIGHT_CLICK". The
    // menu's commands that the window's or the application's keys bind, sent to this control without sender
    // (as the popup sends the chosen one), go on to the receiver of those keys. 0.
    OVRESULT SetContextMenu(const RCPtr<LMenuDescriptor>& menu);
    virtual RCPtr<LMenuDescriptor> GetContextMenu() const { return m_contextMenu; }
    // Records (or, without registerCommands, removes) the handler of every bound command of the menu and
    // its submenus. E_INVALIDARG for no menu, else 0.
    OVRESULT RegisterMenuCommands(const RCPtr<LMenuDescriptor>& menu, bool registerCommands);
    // Hands the command at once to the window's key receiver with its data, or else to the application's
    // without. 1.
    int OnMenuCommandHotKey(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    // Makes the skin's "contextMenu" popup as a hidden child, gives it the menu and shows it at the pointer.
    // E_INVALIDARG for no menu; E_FAIL, showing nothing, without a "contextMenu" popup menu in the skin.
    virtual OVRESULT ShowContextMenu(const RCPtr<LMenuDescriptor>& menu);
    // Runs after the popup got the menu, before it shows.
    virtual OVRESULT OnContextMenuCreated(const RCPtr<LControl>& /*popup*/) { return S_OK; }
    // Appends the menus of the string table's "CONTEXT_MENU" entries: the "CONTEXT_MENU." ones as one menu,
    // else one menu per group ("CONTEXT_MENU0.", "CONTEXT_MENU1.", ...) in ascending group order. 1.
    OVRESULT BuildContextMenuFromStrings(RCPtrArray<LMenuDescriptor, 1, 0>& output) const;

    // Keys (ControlInput.cpp). OnKey: 1 not handled.
    virtual int32_t OnKey(const RCPtr<LKeyParam>& /*key*/) { return 1; }
    // Offers the key to the children that listen to this control's sibling keys, after the sender in tab
    // order; 0 when one took it, else 1.
    virtual OVRESULT OnSiblingKey(const RCPtr<LKeyParam>& key);
    // The children first, then the window's keys, then the application's.
    virtual OVRESULT HandleHotKey(const RCPtr<LKeyParam>& key);
    // The "NID_SIBLING_KEY" handler: a key of the control's own table sends its command to the control.
    int OnSiblingKeyNotification(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);

    // Glides (ControlDrag.cpp): the scroll offset of an axis (0 X, 1 Y) moves at the speed, in units per
    // second, within the bounds at every idle pass; the linked control follows the moved content.
    OVRESULT StartGlide(int32_t axis, double speed, double upper, double lower,
                        const RCPtr<LControl>& linked);
    // 1 when the axis was not gliding.
    OVRESULT StopGlide(int32_t axis);
    bool IsGliding(int32_t axis) const { return m_glides[axis & 1].active; }
    double GetGlideSpeed(int32_t axis) const { return m_glides[axis & 1].speed; }

    // Drag moves (ControlDrag.cpp). Modes: 0 none, 1 free with drop targets, 2 inside the parent's visible
    // area, 3 as 2 scrolling the parent near its edges, 4 resize by edges, 5 as 4 scrolling, 6 scroll the
    // own content with a glide after a throw. Flags: 0x01 X, 0x02 Y; 0x04 right, 0x08 left, 0x10 top,
    // 0x20 bottom edge.
    virtual OVRESULT SetDragMode(int32_t mode, int32_t flags);
    int32_t GetDragMode() const { return m_dragMode; }
    virtual OVRESULT BeginDragMove();
    virtual OVRESULT ResyncDragMove();
    virtual OVRESULT TrackDragMove(const RCPtr<LPointWithModifiersParam>& param);
    virtual OVRESULT OnDragMoved(const RCPtr<LPointWithModifiersParam>& /*param*/) { return S_OK; }
    virtual OVRESULT EndDragMove();
    // Edges of a drop target that scroll while something is dragged over them (0x04 right, 0x08 left,
    // 0x10 top, 0x20 bottom).
    virtual int32_t GetDropScrollEdges() { return 0; }
    // May shrink the area (parent content coordinates) inside which the pointer drags.
    virtual void AdjustDragArea(RectT<double>& /*area*/) {}
    virtual void OnDragEnter(const RCPtr<LControl>& /*dragged*/) {}
    virtual void OnDragOver(const RCPtr<LControl>& /*dragged*/, const PointT<double>& /*rootPoint*/) {}
    virtual void OnDragLeave(const RCPtr<LControl>& /*dragged*/) {}
    virtual OVRESULT OnDrop(const RCPtr<LControl>& /*dragged*/) { return E_FAIL; }
    const RCPtr<LControl>& GetDropTarget() const { return m_dropTarget; }
    // The pointer's displacement since the press as the last drag step applied it (parent coordinates).
    const PointT<double>& GetDragOffset() const { return m_dragOffset; }
    // Whether TrackDragMove is under way: a change of the control's own place then comes from the drag.
    bool IsTrackingDrag() const { return m_inTrack; }

    // Focus (ControlFocus.cpp). Containers pass the focus to a child; SetFocus answers E_FAIL when the
    // focused control keeps it or nothing can take it.
    virtual OVRESULT SetNotFocusable(bool notFocusable);
    virtual OVRESULT SetFocus(bool forward);
    virtual bool CanTakeFocus() const;
    virtual bool HasFocusableDescendant() const;
    virtual OVRESULT TakeFocusOnClick(const RCPtr<LControl>& child);
    int32_t OnFocusLost() override;
    // Whether the control, or with ancestors the nearest one up to a focus scope, is not focusable.
    bool IsNotFocusable(bool withAncestors) const;
    // A focus scope keeps the not-focusable flag of its ancestors from reaching it.
    void SetFocusScope(bool focusScope) { m_focusScope = focusScope; }
    bool HasFocus() const { return m_hasFocus; }
    bool ContainsFocus() const { return m_containsFocus; }
    // The next child after the child in tab order (backward: before) that shows and is enabled, wrapping;
    // none when the round comes back to the child.
    virtual RCPtr<LControl> FindNextFocusableChild(const RCPtr<LControl>& child, bool backward);
    RCPtr<LControl> GetFirstFocusableChild();
    RCPtr<LControl> GetLastFocusableChild();
    // The last child that has or contains the focus.
    RCPtr<LControl> FindFocusedChild() const;
    // Tab among the children: bit 25 of the key word goes backward, bit 24 leaves this control.
    virtual OVRESULT MoveFocus(const RCPtr<LKeyParam>& key);
    // Orders items (null: an item without control) for keyboard traversal: the unfocusable ones first,
    // then the focusable ones after the key's last control in tab order, wrapping. Output: item indices.
    virtual OVRESULT SortByTabOrder(const RCPtr<LKeyParam>& key, const std::vector<RCPtr<LControl>>& items,
                                    std::vector<uint32_t>& output);
    // Marks this control as containing the focus that the path child, or one of its descendants, took, and
    // its ancestors the same way; where the focus was already inside, the child that held it lets it go.
    void SetContainsFocus(const RCPtr<LControl>& pathChild);

    // Text and font (ControlLayout.cpp: both change sizes).
    // True when the text changed; a top-level control's text is its window's title. With relayout, a
    // control whose own minimum follows its text is laid out again.
    bool SetText(const WString& text, bool relayout);
    // E_INVALIDARG for none; 1 when the control has that font already, else 0.
    OVRESULT SetFont(const RCPtr<LFont>& font);
    // The font from the base font (the parent's when the font follows the parent, else the application's
    // default font): an empty name, a size of 0 or less and style -1 take the base's. E_FAIL when no font
    // could be made, else SetFont's result.
    OVRESULT SetFontSpec(const WString& name, float size, int32_t style, bool sizeIsRelative);
    // Takes the parent's font again for what the control inherits from it. 0.
    virtual OVRESULT InheritParentFont();
    // Whether the text asks for room where the control grows with it; an empty text asks for a line.
    virtual bool TextNeedsRoom() const { return true; }
    const RCPtr<LFont>& GetFont() const { return m_font; }
    virtual OVRESULT OnFontChanged() { return S_OK; }

    // Geometry (ControlLayout.cpp). A child's rectangle is in its parent's content coordinates: own
    // coordinates less the client origin plus the scroll offset.
    virtual bool SetClipToParent(bool clip);
    virtual int32_t AdjustTopLevelRect(RectT<int32_t>& /*rect*/) { return 0; }
    // The client rectangle of the look of the index (GetLook's choice), each value within +-2^52;
    // (0, 0, width, height) without a look.
    RectT<double> GetClientRect(int32_t index) const;
    virtual RectT<double> GetVisibleArea() const;
    virtual RectT<double> GetContentViewRect() const;
    virtual RectT<double> GetScrollRange() const;
    const PointT<double>& GetScrollOffset() const { return m_scrollOffset; }
    // The top-left corner in the root window's client coordinates, and the same point negated.
    PointT<double> GetPositionInRoot() const;
    PointT<double> GetRootToControlOffset() const;
    // The point from the other control's own coordinates into this control's, in whole pixels.
    PointT<double> MapPointToControl(const LControl& other, const PointT<double>& point) const;
    // The parent's whole area in own coordinates; a top-level control's is its window's client area.
    RectT<double> GetParentBoundsInSelf();
    virtual bool ContainsPoint(const PointT<int32_t>& point) const;
    // The bounds of the children docked on neither axis; (0, 0, 0, 0) without such a child.
    RectT<int32_t> GetChildrenBounds() const;
    // Per axis the maximum of a rule without reference, else 0.
    PointT<double> GetFixedMaxSize() const;
    // The size the minimum rules alone give, text-measured sizes included.
    PointT<double> ComputeLayoutSize();

    // Layout. ApplyLayout: SetRect's result (0 changed, 1 unchanged), or E_FAIL without layout rules or,
    // for a top-level control, without a root window to measure against.
    OVRESULT ApplyLayout();
    // 1 when the rectangle is the stored one; else stores it, relays the children out on a size change,
    // goes on with the later siblings, moves a top-level control's window, and answers 0.
    OVRESULT SetRect(const PointT<double>& position, const PointT<double>& size);
    // The minimum and maximum rules on a proposed rectangle (parent content coordinates): 1 when they
    // changed it, 0 when not; the minimum answers E_FAIL for an anchor a named minimum cannot use, leaving
    // that axis as it was.
    OVRESULT ApplyMinimumSize(PointT<double>& position, PointT<double>& size);
    OVRESULT ApplyMaximumSize(PointT<double>& position, PointT<double>& size);
    // Replace rules of the control's own copy and lay it out again; false (0) when the rules were those
    // already, true (1) otherwise, E_INVALIDARG for an axis other than 0 (X) or 1 (Y). A change of a docked
    // flag re-sorts the parent's z-order.
    bool SetLayoutRules(const LLayoutDescriptor::PositionRule& xPosition,
                        const LLayoutDescriptor::SizeRule& xSize,
                        const LLayoutDescriptor::PositionRule& yPosition,
                        const LLayoutDescriptor::SizeRule& ySize, bool xDocked, bool yDocked);
    int32_t SetAxisLayoutRules(int32_t axis, const LLayoutDescriptor::PositionRule& position,
                               const LLayoutDescriptor::SizeRule& size, bool docked);
    int32_t SetSizeLimitRules(int32_t axis, const LLayoutDescriptor::SizeLimitRule& minimum,
                              const LLayoutDescriptor::SizeLimitRule& maximum);
    virtual OVRESULT OnChildRelayout(const RCPtr<LControl>& child);
    virtual OVRESULT OnParentScrolled(const PointT<double>& oldOffset, const PointT<double>& newOffset);
    int32_t OnRelayout(int32_t width, int32_t height) override;

    // Scrolling: the offset is kept in whole pixels; children docked on an axis keep their place in view.
    virtual PointT<double> SetScrollOffset(const PointT<double>& offset);
    virtual RectT<double> SaveClientRect();
    virtual OVRESULT CheckClientRectChanged();
    virtual OVRESULT ScrollContent(const PointT<double>& /*oldOffset*/, const PointT<double>& /*newOffset*/) {
        return S_OK;
    }
    // Whether the child's area needs repainting now: not while a scroll or a size change repaints the
    // whole content anyway, unless the child is docked.
    virtual bool InvalidateChildArea(const RCPtr<LControl>& child);

    // Recomputes the condition bits; a change is stored and announced, and the children follow a change of
    // the enabled or showing bit.
    OVRESULT UpdateConditions();

    // Drawing (ControlDraw.cpp). The renderer's frame is the parent's content frame and the update region
    // is in root coordinates. In the normal pass only clipping controls draw, in the unclipped pass only
    // the others (E_INVALIDARG in the wrong pass); the children that do not clip are listed instead, for
    // the root window to draw above the tree. A look that raises draws nothing more in the paint.
    virtual OVRESULT Draw(LRenderer& renderer, const RectRegion& updateRegion,
                          UnclippedControlList& unclipped, bool unclippedPass);
    // The clipping children under the look's client area, in z-order.
    virtual OVRESULT DrawChildren(LRenderer& renderer, const RectRegion& updateRegion, int32_t lookIndex,
                                  UnclippedControlList& unclipped);
    // The labels of the looks move with the scroll offset, as the content does (a text that scrolls).
    void SetLooksScrollWithContent(bool scroll) { m_looksScrollWithContent = scroll; }
    // Run once per update rectangle, clipped to it, under and over the children.
    virtual OVRESULT DrawUnderChildren(LRenderer& /*renderer*/) { return S_OK; }
    virtual OVRESULT DrawOverChildren(LRenderer& /*renderer*/) { return S_OK; }

    // Invalidation: the rectangle (own coordinates) goes up the parent chain, cut by each parent that the
    // control clips to when clipToParent is set, into the root window's dirty region. 1 when nothing needs
    // repainting.
    virtual OVRESULT InvalidateRect(const RectT<double>& rect, bool clipToParent);
    virtual OVRESULT PropagateInvalidRect(const RectT<double>& rootRect, bool clip,
                                          const RectT<double>& local);
    // Repaints the controls of the subtree that do not clip to their parents.
    void InvalidateUnclipped();
    // Appends the controls of the subtree that do not clip (the control itself with includeSelf), only
    // showing ones and only under showing ones with visibleOnly; how many were appended.
    int32_t CollectUnclippedDescendants(UnclippedControlList& list, bool visibleOnly, bool includeSelf);
    // The highest Z_Order of the control and its ancestors that do not clip; INT_MIN when all clip.
    int32_t GetEffectiveLayer() const;

    // Hit testing: the control under the point (own coordinates), with the point in its coordinates. A
    // control on a higher layer wins, and a transparent pixel lets the point through. Layer goes in as the
    // layer to beat and comes out as the found control's.
    virtual RCPtr<LControl> HitTest(const PointT<int32_t>& point, bool withinAncestors,
                                    PointT<int32_t>& local, int32_t& layer);
    // Whether every visible look is transparent at the point; true without a visible look.
    virtual bool IsTransparentAt(const PointT<int32_t>& point);
    // The look's colour at the point, transparent white without a look or when the look raises.
    virtual uint32_t GetColorAtPoint(const PointT<int32_t>& point, int32_t index);
    virtual bool AcceptsDrop(const RCPtr<LControl>& /*dragged*/) { return false; }
    // The control under the root point that takes the dragged control: the candidate's parent while it
    // clips, else what lies beneath it. None when nothing takes it.
    virtual RCPtr<LControl> FindDropTarget(const RCPtr<LControl>& dragged, const PointT<double>& rootPoint);

    // Keeps a control, and with it its subtree, out of hit tests for the guard's life.
    class HitTestExclusionGuard {
    public:
        explicit HitTestExclusionGuard(LControl& control);
        ~HitTestExclusionGuard();
        HitTestExclusionGuard(const HitTestExclusionGuard&) = delete;
        HitTestExclusionGuard& operator=(const HitTestExclusionGuard&) = delete;

    private:
        RCPtr<LControl> m_control;
    };
    bool IsHitTestExcluded() const { return m_hitTestExcluded; }

    // Looks (ControlLayout.cpp). GetLook: the look of an index in range (null included); out of range the
    // first visible look, else the first look, else null.
    const RCPtr<LLook>& GetLook(int32_t index) const;
    uint32_t GetLookCount() const { return m_looks.GetCount(); }
    float GetLookWeight(uint32_t index) const {
        return index < m_lookWeights.size() ? m_lookWeights[index] : 0;
    }
    // The first look that exists with a weight above 0; -1 for none.
    int32_t GetActiveLookIndex() const;
    // Appends the look (null allowed) with weight 0; its index.
    virtual int32_t AddLook(const RCPtr<LLook>& look);
    // A weight outside 0..1 is ignored; exclusive drops every other weight to 0. E_INVALIDARG for an index
    // without weight, else 0.
    OVRESULT SetLookWeight(int32_t index, float weight, bool exclusive);
    // Shows that look alone.
    virtual OVRESULT SelectLook(int32_t index);
    // A look's own region limits where it draws (own coordinates). E_INVALIDARG without the look; setting
    // repaints, clearing does not.
    OVRESULT SetLookRegion(int32_t index, const RectRegion& region);
    OVRESULT ClearLookRegion(int32_t index);
    OVRESULT ClearAllLookRegions();
    // Look a draws where look b does not. E_INVALIDARG unless both looks exist.
    OVRESULT SetLookRegionToComplement(int32_t a, int32_t b);
    // Replaces the look's main part without repainting: E_FAIL without the look, E_INVALIDARG for none.
    OVRESULT SetLookMainPart(const RCPtr<LVisualPart>& part, int32_t index);
    // The look's client part from the description (none removes it), over the main part or instead of it.
    // E_FAIL without the look, 1 when nothing changed; repaints when the look is the active one.
    OVRESULT ReplaceLookPart(const RCPtr<LVisualPartDescriptor>& part, bool replaceMainPart, int32_t index);
    // The image in place of every look's client part, from the last look to the first; without an image
    // each look draws the client part its description names again. 1 when no look changed; repaints when
    // the active look did.
    OVRESULT ShowImageInLooks(const RCPtr<LBitmap>& image);
    // Whether the first line of the current look's label is wider than its text box.
    bool IsLabelTextTooWide() const;

    // Position 0 and size 100 % of the client area on both axes, keeping names and docked flags.
    void FillClientArea();

    // Whether a create parameter's text is "true", ignoring case and surrounding blanks.
    static bool IsCreateParamTrue(const WString& text);
    // The leading decimal number of a create parameter's text, read the same whatever the locale; 0 when it
    // has none. Infinity and NaN are no decimal numbers.
    static double ReadCreateParamNumber(const WString& text);

    // Tool tips (ControlToolTip.cpp). The control whose tool tip shows for the control hovered: going up
    // while a control without text uses its parent's; none when the control reached has no text.
    static RCPtr<LControl> FindToolTipProvider(const RCPtr<LControl>& control);
    // Shows the tool tip of the skin's "toolTip" with the control's text, or hides it.
    virtual OVRESULT ShowToolTip(bool show);

protected:
    ~LControl() override;

    // A create parameter of the description; false when there is none.
    bool GetCreateParam(const char16_t* id, WString& text) const;
    // How many times the control began idle processing without ending it.
    int32_t GetIdleCounter() const { return m_idleCounter; }

    // The handler of the control's subscriptions; null until Initialize.
    RCPtr<LNotificationHandler<LControl>> m_handler;
    // The "application" notification centre, taken by Initialize, through which subclasses subscribe.
    RCPtr<LNotificationCenter> m_applicationCenter;

    // The flags of input handling, which ComputeConditions turns into condition bits.
    bool m_hasFocus = false;
    bool m_containsFocus = false;
    bool m_pointerOver = false;
    bool m_capture = false;
    bool m_leftPressed = false;
    bool m_middlePressed = false;
    bool m_rightPressed = false;
    bool m_leftDrag = false;
    bool m_middleDrag = false;
    bool m_rightDrag = false;
    // The pointer at the last button press, in the parent's content coordinates.
    PointT<double> m_pressPoint;
    int32_t m_dragMode = 0;
    int32_t m_dragFlags = 0;

private:
    friend class ChildControlList;

    // SetParent without holding the control, for the constructor, when nobody holds it yet.
    OVRESULT AttachTo(LControl* parent);
    // The control and the ancestors that mark the way to the focus inside it let it go, from the bottom up;
    // the window no longer has a focus control.
    void LeaveFocusWay();
    // Raises or lowers the unclipped-descendant counts of the control and its ancestors.
    void AdjustUnclippedCounts(int32_t delta);
    int OnIdleNotification(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    void OnIdleCloseDeferred();
    // Subscribes the idle handler with the reachable root window; 0 when there is none.
    OVRESULT RegisterIdleHandler();
    // Parts of ApplyDescriptor: the window keeps its place on the screen when the skin changes, and the
    // top-level control fills the window's client area.
    void KeepWindowPlace();
    void ApplyFocusableState();
    void ReattachChildren(const RCPtr<LControlDescriptor>& descriptor, RCPtrArray<LControl, 1, 0>& previous);
    // The looks of the description's look list, in its order.
    void CreateLooks(const RCPtr<LControlDescriptor>& descriptor);
    // The rules a top-level control is laid out against; E_FAIL without a root window.
    OVRESULT GetTopLevelFrame(RectT<double>& outer, PointT<double>& clientSize);
    // The text-measured minimum of "Self" rules on the axis; the rule's own value when the text does not
    // decide or needs no room.
    double TextMinimum(int axis, double limit, const PointT<double>& size);
    // Lays the siblings after this one out again, as far as they change.
    void LayOutLaterSiblings();
    // The reference of a named limit in the parent's content coordinates; false when there is none.
    bool GetLimitReference(const WString& name, bool clippingOnly, const PointT<double>& position,
                           RectT<double>& reference) const;
    PointT<double> GetNonClientBorder() const;
    // Repaints the whole control as it clips.
    void InvalidateWhole();
    // The look's client part replaced, repainting when the look is the active one; 1 when nothing changed.
    OVRESULT PutLookClientPart(LLook& look, const RCPtr<LVisualPart>& part, bool replaceMainPart);

    WString m_name;
    RCPtr<LControlDescriptor> m_descriptor;
    RCPtr<LLayoutDescriptor> m_layout;
    RectT<double> m_rect;
    PointT<double> m_scrollOffset;
    int32_t m_unclippedDescendants = 0;
    RCPtr<LConditionsParam> m_conditionsParam;
    bool m_hoverOverride = false;
    int32_t m_dragThreshold = 1;
    double m_value = 0;
    double m_valueMinimum = 0;
    double m_valueMaximum = 0;
    int32_t m_valueScaleType = 0;
    RCPtrArray<LLook, 1, 0> m_looks;
    std::vector<float> m_lookWeights;
    RCPtr<LControl> m_parent;
    RCPtr<LRootWindow> m_rootWindow;
    RCPtr<LStringTable> m_stringTable;
    bool m_wantsTab = false;
    RCPtr<LGlobalHotKeyManager> m_localHotKeys;
    bool m_notFocusable = true;
    bool m_fontInheritsFromParent = false;
    bool m_fontNameInherited = false;
    bool m_fontSizeInherited = false;
    bool m_fontStyleInherited = false;
    bool m_fontSizeIsRelative = false;
    float m_fontSizeFactor = 1.0f;
    RCPtr<LFont> m_font;
    WString m_text;
    WString m_toolTipText;
    bool m_useParentToolTip = false;
    bool m_descriptorApplied = false;
    bool m_relayoutSuppressed = false;
    int32_t m_idleCounter = 0;
    uintptr_t m_cursor = 0;
    uintptr_t m_restoreCursor = 0;
    RCPtrArray<LControl, 1, 0> m_pendingClose;
    RCPtr<LMenuItemUpdater> m_menuItemUpdater;
    RCPtr<LMenuDescriptor> m_contextMenu;
    ChildControlList m_children{this};
    bool m_scrollInProgress = false;
    bool m_looksScrollWithContent = false;
    bool m_clientRectSaved = false;
    RectT<double> m_savedClientRect;
    bool m_hitTestExcluded = false;
    bool m_focusScope = false;

    // Drag moves and glides.
    struct Glide {
        bool active = false;
        bool decelerate = false;
        double startTime = 0;
        // What the steps so far rounded away, carried into the next one so that the speed holds at any pace.
        double carry = 0;
        double speed = 0;
        double lower = 0;
        double upper = 0;
        double dragSpeed = 0;
        RCPtr<LControl> linked;
    };
    // The size and the parent's scroll offset, then the absolute values of the position and size rules.
    void TakeDragStartValues();
    void TakeRuleStartValues();
    // The step of each gliding axis at an idle pass.
    void StepGlides();
    OVRESULT DropOnTarget();
    void TrackDropTarget(const PointT<double>& rootPoint);
    PointT<double> m_dragStartSize;
    PointT<double> m_dragStartScroll;
    PointT<double> m_dragStartPosition;
    PointT<double> m_dragStartRuleSize;
    PointT<double> m_dragOffset;
    bool m_wasUnclipped = false;
    bool m_wasXDocked = false;
    bool m_wasYDocked = false;
    bool m_inTrack = false;
    RCPtr<LControl> m_dropTarget;
    uint32_t m_moveTime = 0;
    uint32_t m_previousMoveTime = 0;
    uint32_t m_pressTime = 0;
    uint32_t m_releaseTime = 0;
    double m_deceleration = 1000.0;
    Glide m_glides[2];
    RCPtr<LMouseButtonParam> m_lastPress;
};

// A key that a control hands to its siblings; the one that handles it sets the result to 0.
class LSiblingKeyParam : public virtual LRefCountedObject {
public:
    LSiblingKeyParam(const KeyCode& key, const RCPtr<LControl>& sender) : key(key), sender(sender) {}

    KeyCode key;
    RCPtr<LControl> sender;
    int32_t result = -1;
};

// The create function of a control class: constructs the control, applies the description, creates the
// children, initialises it, lays out its parts and marks it built. Out is empty for no description.
template <class T>
RCPtr<LControl>& ControlCreator(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                const RCPtr<LControlDescriptor>& descriptor) {
    out = nullptr;
    if (!descriptor)
        return out;
    const RCPtr<T> control(new T(parent, descriptor->GetName()));
    control->ApplyDescriptor(descriptor);
    control->CreateChildren(descriptor);
    control->Initialize();
    control->LayoutParts();
    control->SetDescriptorApplied();
    out = control;
    return out;
}

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LControl);
OV_CLASS_TYPE_NAME(OV::LConditionsParam);
OV_CLASS_TYPE_NAME(OV::LValueParam);
OV_CLASS_TYPE_NAME(OV::LSiblingKeyParam);
