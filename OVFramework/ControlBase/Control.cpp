/*
 * Implements a control's life in its tree: joining and leaving a parent or root window, being
 * built from a description, being rebuilt when the skin changes, doing idle work and closing.
 * ApplyDescriptor, CreateChildren and Initialize build it in that order; m_descriptorApplied, set
 * afterwards, opens Receive and turns a later ApplyDescriptor into a skin change that keeps
 * existing children. The root window is stored in the top-level control alone, and descendants
 * reach it through the parent chain. Idle subscriptions and unclipped counts depend on that chain,
 * so Close undoes them before it detaches the control.
 */
#include "OVFramework/ControlBase/Control.h"

#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/ControlFactory.h"
#include "OVFramework/ControlBase/MenuItemUpdater.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Notification/NotificationCenterManager.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/ObjectBase/DebugReport.h"

#include <charconv>
#include <cmath>
#include <string>

namespace OV {

LControl::LControl(const RCPtr<LControl>& parent, const WString& name)
    : m_name(name), m_conditionsParam(new LConditionsParam()) {
    // The table first: once the parent holds the control nothing may raise, or the parent would keep a
    // pointer to an object that never was.
    if (const RCPtr<LControlFactory> factory = GetApplicationServices().GetControlFactory())
        m_stringTable = factory->GetControlStringTable(parent.Get(), name);
    if (parent)
        AttachTo(parent.Get());
}

LControl::~LControl() = default;

LControl* LControl::GetRootControl() {
    LControl* control = this;
    while (control->m_parent)
        control = control->m_parent.Get();
    return control;
}

bool LControl::IsWithin(const LControl* control, const LControl& ancestor) {
    for (; control; control = control->m_parent.Get()) {
        if (control == &ancestor)
            return true;
    }
    return false;
}

const RCPtr<LRootWindow>& LControl::GetRootWindowRef() {
    return GetRootControl()->m_rootWindow;
}

WString LControl::GetLocalizedString(const char16_t* id) const {
    WString text;
    if (m_stringTable)
        m_stringTable->GetString(id, text);
    return text;
}

bool LControl::GetCreateParam(const char16_t* id, WString& text) const {
    const LStringTable* params = m_descriptor ? m_descriptor->GetCreateParams().Get() : nullptr;
    return params && params->GetString(id, text);
}

bool LControl::IsCreateParamTrue(const WString& text) {
    return text.Trim().ToLower() == u"true";
}

OVRESULT LControl::SetParent(const RCPtr<LControl>& parent) {
    if (parent == m_parent)
        return 1;
    // Leaving the old parent may drop the last reference to this control, so one is held until the
    // move is done.
    const RCPtr<LControl> self(this);
    return AttachTo(parent.Get());
}

OVRESULT LControl::AttachTo(LControl* parent) {
    // The copy keeps the old parent alive through the removal and the focus call after it.
    if (const RCPtr<LControl> oldParent = m_parent) {
        // The area is repainted while the parent link still exists, since the invalid rectangle
        // travels up that link.
        if (m_layout)
            InvalidateRect(RectT<double>{0, 0, m_rect.width, m_rect.height}, m_layout->clipToParent);
        // The focus does not go along: the way to it is cleared, or the old ancestors would go on containing
        // a focus that none of their children holds and could never take it again; the old parent then takes
        // it as when the control hides.
        const bool heldFocus = m_hasFocus || m_containsFocus;
        if (heldFocus)
            LeaveFocusWay();
        oldParent->m_children.Remove(this);
        if (heldFocus)
            oldParent->SetFocus(true);
    } else {
        // A top-level control that becomes a child gives up its own root window and uses its new
        // ancestor's.
        m_rootWindow = nullptr;
    }
    if (!parent)
        return S_OK;
    // A child waiting for its deferred close still occupies its name. Closing the waiting ones now
    // lets a new control of the same name take the place.
    parent->OnIdleCloseDeferred();
    if (Failed(parent->m_children.Add(this))) {
        WriteDebugLine("Control \"" + std::string(m_name.ToUTF8().GetBuffer()) + "\" left out of \"" +
                       parent->m_name.ToUTF8().GetBuffer() + "\": a child has that name already");
        // The old parent was left before this point, so after a name clash the control belongs to
        // no tree.
        return E_FAIL;
    }
    return S_OK;
}

OVRESULT LControl::SetRootWindow(const RCPtr<LRootWindow>& rootWindow) {
    if (m_parent)
        return E_FAIL;
    m_rootWindow = rootWindow;
    // Without a window there is nothing to subscribe with, so idle counts in the tree stay as they
    // are until a new window arrives.
    if (!rootWindow)
        return S_OK;
    // Text set before the window existed could not reach its title, so it is handed over now.
    if (IWindowOSServices* services = rootWindow->GetServices())
        services->SetTitle(m_text);
    OnRootWindowChanged();
    return S_OK;
}

OVRESULT LControl::OnRootWindowChanged() {
    // The count may have been raised while no window was reachable; the subscription is made up
    // for here. If it fails, the count returns to 0 so that a later BeginIdleProcessing subscribes
    // afresh.
    if (m_idleCounter > 0 && Failed(RegisterIdleHandler()))
        m_idleCounter = 0;
    for (uint32_t index = m_children.GetCount(); index-- > 0;)
        m_children.GetAt(index, kInsertionOrder)->OnRootWindowChanged();
    return S_OK;
}

void LControl::AdjustUnclippedCounts(int32_t delta) {
    // The walk includes the control it starts from. A control that changes its own clipping
    // therefore calls this on its parent, so as not to count itself as its descendant.
    for (LControl* control = this; control; control = control->m_parent.Get())
        control->m_unclippedDescendants += delta;
}

OVRESULT LControl::AttachChild(const RCPtr<LControl>& child, const RCPtr<LControlDescriptor>& descriptor) {
    if (!child || !descriptor)
        return E_FAIL;
    const OVRESULT result = child->SetParent(RCPtr<LControl>(this));
    // A result of 1 means the child was already here, and it gets the description all the same.
    if (result == 0 || result == 1)
        child->ApplyDescriptor(descriptor);
    return result;
}

OVRESULT LControl::ApplyDescriptor(const RCPtr<LControlDescriptor>& descriptor) {
    if (!descriptor)
        return E_INVALIDARG;
    const bool skinChange = m_descriptorApplied;
    bool wasVisible = true;
    bool wasEnabled = true;
    // The visible and enabled states set at run time are saved before the old layout goes.
    // Clipping is switched back on to take this control out of the ancestors' unclipped counts;
    // the new layout adds it again below if needed.
    if (skinChange && m_layout) {
        wasVisible = m_layout->visible;
        wasEnabled = m_layout->enabled;
        SetClipToParent(true);
    }

    m_descriptor = descriptor;
    // The layout is copied because SetVisible, SetLayoutRules and others write into it, and the
    // description must not change with it.
    m_layout = descriptor->GetLayout() ? descriptor->GetLayout()->Copy() : LLayoutDescriptor::Create();

    if (m_rootWindow) {
        m_layout->visible = true;
        if (skinChange)
            KeepWindowPlace();
    }

    if (skinChange) {
        const bool visible = m_layout->visible;
        if (visible != wasVisible) {
            // The old state is put back so that SetVisible sees a real transition. For a shown
            // control whose new skin hides it, visible goes back to true and SetVisible(false)
            // then does the hiding; setting the field alone would bypass that work.
            m_layout->visible = wasVisible;
            SetVisible(visible);
        }
        // Unlike visibility, the enabled state of the running program wins over the new skin's.
        m_layout->enabled = wasEnabled;
        ApplyFocusableState();
    }

    CreateLooks(descriptor);

    if (const RCPtr<LSkinDescriptor>& skin = descriptor->GetSkin()) {
        m_fontInheritsFromParent = skin->fontInheritsFromParent;
        m_fontSizeIsRelative = skin->fontSizeIsRelative;
        SetFontSpec(skin->fontName, skin->fontSize, skin->fontStyle, skin->fontSizeIsRelative);
    }

    if (skinChange) {
        const WString text = m_text;
        // SetText takes an equal text as no change. Altering the stored one first makes it set the
        // text in full for the new looks and font.
        m_text += u"~";
        SetText(text, false);
    } else if (m_stringTable) {
        SetText(GetLocalizedString(u"LABEL"), false);
    }

    if (!m_layout->clipToParent && m_parent)
        m_parent->AdjustUnclippedCounts(1);

    // This array keeps the children alive while the child list is empty. They return in
    // ReattachChildren, and those without a place in the new skin lose this reference when the
    // function ends.
    RCPtrArray<LControl, 1, 0> previous;
    for (uint32_t index = 0; index < m_children.GetCount(); ++index)
        previous.Add(m_children.GetAt(index, kInsertionOrder));
    m_children.RemoveAll();
    // SetRect does nothing for an unchanged rectangle, so the stored one is cleared to make the
    // layout below take effect.
    m_rect = RectT<double>();
    ApplyLayout();

    if (!skinChange) {
        SelectLook(0);
        // The bits of a new control are where its first announced change starts from, announced nowhere.
        m_conditionsParam->oldConditions = m_conditionsParam->newConditions;
        m_conditionsParam->newConditions = ComputeConditions();
        m_conditionsParam->pressX = m_pressPoint.x;
        m_conditionsParam->pressY = m_pressPoint.y;
        return S_OK;
    }

    ReattachChildren(descriptor, previous);
    LayoutParts();
    m_children.Changed();
    if (m_rootWindow) {
        // KeepWindowPlace left the window's screen rectangle in the rules. They are replaced by
        // ones that fill the client area, so the control follows later size changes of the window.
        FillClientArea();
        ApplyLayout();
        InvalidateRect(RectT<double>{0, 0, m_rect.width, m_rect.height}, m_layout->clipToParent);
    }
    return S_OK;
}

void LControl::ReattachChildren(const RCPtr<LControlDescriptor>& descriptor,
                                RCPtrArray<LControl, 1, 0>& previous) {
    // The flag is up while the children come back one by one; a single layout for all of them
    // follows once it is down.
    m_relayoutSuppressed = true;
    const RCPtr<LControl> self(this);
    const LControlDescriptor::Children& childDescriptors = descriptor->GetChildren();
    for (uint32_t index = 0; index < childDescriptors.GetCount(); ++index) {
        const RCPtr<LControlDescriptor>& childDescriptor = *childDescriptors.GetItem(index);
        RCPtr<LControl> child;
        for (uint32_t candidate = 0; childDescriptor && candidate < previous.GetCount(); ++candidate) {
            if ((*previous.GetItem(candidate))->GetName() == childDescriptor->GetName()) {
                // Taking the match out of the array means it is used once, and what remains are
                // the children the new skin does not name. Attaching in the description's order
                // also gives the children the new skin's insertion order.
                previous.RemoveItem(candidate, child);
                break;
            }
        }
        // A child the old skin did not have is not made: the refusal of a missing control.
        AttachChild(child, childDescriptor);
    }
    // Without a description the base AttachChild refuses, so these stay detached; the call still
    // lets an override deal with them.
    for (uint32_t index = 0; index < previous.GetCount(); ++index)
        AttachChild(*previous.GetItem(index), RCPtr<LControlDescriptor>());
    m_relayoutSuppressed = false;
    if (m_children.GetCount() > 0)
        ApplyLayout();
    UpdateConditions();
}

void LControl::KeepWindowPlace() {
    RectT<int32_t> window = m_rootWindow->GetScreenRect();
    // A result of 1 means the class changed the rectangle, so the window is moved before the rules
    // record its place.
    if (AdjustTopLevelRect(window) == 1)
        m_rootWindow->SetScreenRect(window);
    LLayoutDescriptor::PositionRule xPosition = m_layout->xPosition;
    LLayoutDescriptor::PositionRule yPosition = m_layout->yPosition;
    LLayoutDescriptor::SizeRule xSize = m_layout->xSize;
    LLayoutDescriptor::SizeRule ySize = m_layout->ySize;
    // With the relative parts at 0 the absolute ones decide alone: a window at (100, 50) of 800 by
    // 600 gives positions 100 and 50 and sizes 800 and 600.
    xPosition.relative = yPosition.relative = xSize.relative = ySize.relative = 0;
    xPosition.absolute = window.x;
    yPosition.absolute = window.y;
    xSize.absolute = window.width;
    ySize.absolute = window.height;
    SetLayoutRules(xPosition, xSize, yPosition, ySize, m_layout->xDocked, m_layout->yDocked);
}

void LControl::FillClientArea() {
    LLayoutDescriptor::PositionRule xPosition = m_layout->xPosition;
    LLayoutDescriptor::PositionRule yPosition = m_layout->yPosition;
    LLayoutDescriptor::SizeRule xSize = m_layout->xSize;
    LLayoutDescriptor::SizeRule ySize = m_layout->ySize;
    for (auto* position : {&xPosition, &yPosition})
        *position = {0, LLayoutDescriptor::kPositionFrame1, position->referenceName, 0, 0};
    for (auto* size : {&xSize, &ySize})
        *size = {LLayoutDescriptor::kSizeFrame1, size->referenceName, 1, 0};
    SetLayoutRules(xPosition, xSize, yPosition, ySize, m_layout->xDocked, m_layout->yDocked);
}

void LControl::ApplyFocusableState() {
    WString text;
    // The parameter decides whenever it is present: "false" makes a control focusable even with a
    // tab stop of -1. Without it, a negative tab stop means not focusable.
    if (GetCreateParam(u"NOT_FOCUSABLE", text))
        SetNotFocusable(IsCreateParamTrue(text));
    else
        SetNotFocusable(m_layout && m_layout->tabStop < 0);
}

OVRESULT LControl::CreateChildren(const RCPtr<LControlDescriptor>& descriptor) {
    m_children.RemoveAll();
    const RCPtr<LControlFactory> factory = GetApplicationServices().GetControlFactory();
    if (descriptor && factory) {
        const RCPtr<LControl> self(this);
        const LControlDescriptor::Children& children = descriptor->GetChildren();
        for (uint32_t index = 0; index < children.GetCount(); ++index) {
            const RCPtr<LControlDescriptor>& child = *children.GetItem(index);
            const RCPtr<LStringTable>& params =
                child ? child->GetCreateParams() : RCPtr<LStringTable>::Null();
            WString deferred;
            // Children marked this way are skipped here and have to be created by other code when
            // they are needed.
            if (params && params->GetString(u"DEFER_CREATE", deferred) && IsCreateParamTrue(deferred))
                continue;
            // The child list holds the control; a child left out for its name goes with this reference.
            RCPtr<LControl> created;
            factory->CreateControl(created, child, self);
        }
    }
    ApplyLayout();
    return S_OK;
}

OVRESULT LControl::Initialize() {
    m_applicationCenter = GetApplicationNotificationCenter();
    // The handler has to exist before the sibling key registrations below and before any idle
    // subscription; RegisterIdleHandler does nothing without it.
    m_handler = LNotificationHandler<LControl>::Create(this);
    ApplyCreateParams();
    if (m_stringTable) {
        m_stringTable->GetString(u"TOOLTIP", m_toolTipText);
        m_localHotKeys = LGlobalHotKeyManager::Create(RCPtr<LNotificationReceiver>());
        m_localHotKeys->LoadBindings(m_stringTable, u"LHK");
        // Keys pressed in a sibling reach the parent's listeners; the control's own keys come without sender.
        if (m_parent && !m_localHotKeys->IsEmpty()) {
            m_handler->RegisterHandler(&LControl::OnSiblingKeyNotification, m_parent, NID_SIBLING_KEY);
            m_handler->RegisterAnySenderHandler(&LControl::OnSiblingKeyNotification, NID_SIBLING_KEY);
        }
    }
    return S_OK;
}

double LControl::ReadCreateParamNumber(const WString& text) {
    // " +0.5 " gives 0.5 and "12px" gives 12, while "abc" and the out-of-range "1e999" give 0. The
    // blanks and the plus sign are removed because std::from_chars accepts neither.
    const std::string ascii = text.Trim().ToUTF8().GetBuffer();
    const char* first = ascii.c_str();
    if (*first == '+')
        ++first;
    double value = 0;
    const auto [end, error] = std::from_chars(first, ascii.c_str() + ascii.size(), value);
    return error == std::errc() && end != first && std::isfinite(value) ? value : 0;
}

OVRESULT LControl::ApplyCreateParams() {
    WString text;
    if (GetCreateParam(u"INITIAL_VALUE", text))
        SetValue(ReadCreateParamNumber(text));
    ApplyFocusableState();
    if (GetCreateParam(u"USE_PARENT_TOOLTIP", text))
        m_useParentToolTip = IsCreateParamTrue(text);
    if (GetCreateParam(u"WANTS_TAB", text))
        m_wantsTab = IsCreateParamTrue(text);
    return S_OK;
}

void LControl::Receive(const RCPtr<LNotificationDistributor>& sender,
                       const RCPtr<LNotification>& notification) {
    if (m_descriptorApplied && m_handler)
        m_handler->HandleNotification(sender, notification);
}

OVRESULT LControl::RegisterIdleHandler() {
    const RCPtr<LRootWindow>& rootWindow = GetRootWindowRef();
    // No window or no handler yet counts as success: the idle count stays raised, and
    // OnRootWindowChanged subscribes when the tree gets a window.
    if (!rootWindow || !m_handler)
        return S_OK;
    return m_handler->RegisterHandler(&LControl::OnIdleNotification, rootWindow, NID_IDLE);
}

OVRESULT LControl::BeginIdleProcessing() {
    // Calls nest: the first subscribes, later ones only count, and the subscription lasts until
    // EndIdleProcessing has been called as often.
    if (++m_idleCounter != 1)
        return S_OK;
    const OVRESULT result = RegisterIdleHandler();
    if (Failed(result))
        m_idleCounter = 0;
    return result;
}

OVRESULT LControl::EndIdleProcessing() {
    if (m_idleCounter <= 0)
        return E_FAIL;
    if (--m_idleCounter != 0)
        return S_OK;
    // The window is found through the parent chain, so idle work has to end before the control is
    // detached; otherwise the subscription would stay behind.
    const RCPtr<LRootWindow> rootWindow = GetRootWindowRef();
    if (!rootWindow || !m_handler)
        return S_OK;
    const int32_t result = LNotificationClient::Unsubscribe(rootWindow, NID_IDLE);
    return m_handler->UnregisterHandler(rootWindow, NID_IDLE) ? result : E_FAIL;
}

int LControl::OnIdleNotification(RCPtr<LNotificationDistributor>, RCPtr<LNotification>) {
    StepGlides();
    OnIdleCloseDeferred();
    OnIdle();
    return 0;
}

OVRESULT LControl::CloseChildDeferred(const RCPtr<LControl>& child) {
    if (!child || child->m_parent.Get() != this)
        return E_INVALIDARG;
    // The capture is released now, because a hidden child must not go on receiving the mouse until
    // the idle pass.
    if (child->m_capture)
        child->OnCaptureLost();
    child->SetVisible(false);
    m_pendingClose.Add(child);
    // One idle count covers the whole queue: the first entry takes it and OnIdleCloseDeferred
    // returns it when the queue is empty.
    if (m_pendingClose.GetCount() == 1)
        BeginIdleProcessing();
    return S_OK;
}

void LControl::OnIdleCloseDeferred() {
    if (m_pendingClose.GetCount() == 0)
        return;
    const RCPtr<LControl> self(this);
    // The starting count bounds the pass, so children queued by a Close wait for the next one. The
    // second condition covers a nested call, through AttachTo for instance, that has emptied the
    // queue meanwhile.
    for (uint32_t remaining = m_pendingClose.GetCount(); remaining > 0 && m_pendingClose.GetCount() > 0;
         --remaining) {
        RCPtr<LControl> child;
        m_pendingClose.RemoveItem(0, child);
        child->Close();
    }
    // Close of this control may have ended its idle work already; the count then stays at 0.
    if (m_pendingClose.GetCount() == 0 && m_idleCounter > 0)
        EndIdleProcessing();
}

OVRESULT LControl::Close() {
    // Detaching can release the last outside reference, so the control holds itself to the end.
    const RCPtr<LControl> self(this);
    SetVisible(false);
    // Done while the parent link exists, since the parent's unclipped count has to be lowered
    // through it.
    SetClipToParent(true);
    if (m_capture)
        OnCaptureLost();
    // Each call lowers the count by one whatever it returns, so the loop ends, and the last one
    // unsubscribes from the window.
    while (m_idleCounter > 0)
        EndIdleProcessing();
    if (m_parent)
        return SetParent(RCPtr<LControl>());
    return SetRootWindow(RCPtr<LRootWindow>());
}

OVRESULT LControl::ReleaseInternalReferences() {
    UnregisterAllClients();
    // The member is cleared before the updater is told, so a nested call finds nothing left to
    // release; the local reference keeps the updater alive for DropControl.
    if (const RCPtr<LMenuItemUpdater> updater = m_menuItemUpdater) {
        m_menuItemUpdater = nullptr;
        RemoveInternalReference();
        updater->DropControl();
    }
    // The children's links to this control are internal references, which go with the list before
    // the base class finishes the release.
    m_children.RemoveAll();
    UnsubscribeAll();
    return LRefCountedObject::ReleaseInternalReferences();
}

OVRESULT LControl::PerformEdit(int32_t) {
    Raise(ErrorKind::Logic, {"LControl::PerformEdit must be overridden"},
          {"OV::LControl::PerformEdit", "ControlBase\\Control", 575});
}

RCPtr<LControl> LControl::GetEditTarget() {
    // The search climbs by recursion through a virtual method, so an ancestor's override can
    // redirect it.
    if (CanPerformEdit())
        return RCPtr<LControl>(this);
    return m_parent ? m_parent->GetEditTarget() : RCPtr<LControl>();
}

OVRESULT LControl::SetMode(int32_t dragThreshold) {
    if (dragThreshold < 0)
        return E_INVALIDARG;
    m_dragThreshold = dragThreshold;
    return S_OK;
}

void LControl::SendNotification(NotificationID id, const RCPtr<LRefCountedObject>& data) {
    RCPtr<LNotification> notification;
    if (LNotification::Create(notification, id, data))
        Notify(notification);
}

void LControl::SendNotificationTo(const RCPtr<LNotificationReceiver>& receiver, const char16_t* id,
                                  const RCPtr<LRefCountedObject>& data) {
    RCPtr<LNotification> notification;
    // The receiver sees an empty sender, so a handler registered for one particular sender does
    // not match; RegisterAnySenderHandler, as used in Initialize, serves this case.
    if (receiver && LNotification::Create(notification, id, data))
        receiver->Receive(RCPtr<LNotificationDistributor>(), notification);
}

bool LControl::SetClipToParent(bool clip) {
    // Leaving early when nothing changes keeps the ancestors' counts right, since each real switch
    // moves them by exactly one.
    if (!m_layout || clip == m_layout->clipToParent)
        return clip;
    const RectT<double> whole{0, 0, m_rect.width, m_rect.height};
    // The repaint happens while the control is still unclipped, so that parts reaching beyond the
    // parent are erased. In the other direction it follows the switch, so that those parts get
    // drawn.
    if (clip)
        InvalidateRect(whole, m_layout->clipToParent);
    m_layout->clipToParent = clip;
    if (m_parent) {
        m_parent->m_children.Changed();
        m_parent->AdjustUnclippedCounts(clip ? -1 : 1);
    }
    if (!clip)
        InvalidateRect(whole, clip);
    return clip;
}

} // namespace OV
