#pragma once

#include "ControlTestBed.h"

#include "tests/Support/Recorder.h"

#include <stdexcept>
#include <string>

namespace OV {

// A tree in a 400 x 311 window: "parent" holds "child" (with "grandchild") and "sibling"; "quarter" starts
// at the value 0.25; "lone" is a top-level control of its own.
inline constexpr char kConditionsSkin[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Root>
  <Application Name="Sprayline"/>
  <Skins>
    <Skin Name="conditions">
      <SubControl Name="main" Class="Test.Conditions" XPositionToControl="Screen" YPositionToControl="Screen" XSizeToControl="Self" XSizeAbs="400" YSizeToControl="Self" YSizeAbs="311">
        <SubControl Name="parent" Class="Test.Conditions" XPositionAbs="10" YPositionAbs="10" XSizeAbs="100" YSizeAbs="100">
          <SubControl Name="child" Class="Test.Conditions" XSizeAbs="20" YSizeAbs="20">
            <SubControl Name="grandchild" Class="Test.Conditions" XSizeAbs="5" YSizeAbs="5"/>
          </SubControl>
          <SubControl Name="sibling" Class="Test.Conditions" XPositionAbs="50" XSizeAbs="20" YSizeAbs="20"/>
        </SubControl>
        <SubControl Name="quarter" Class="Test.Conditions" XSizeAbs="5" YSizeAbs="5">
          <CreateParamList><CreateParam ID="INITIAL_VALUE">0.25</CreateParam></CreateParamList>
        </SubControl>
      </SubControl>
      <SubControl Name="lone" Class="Test.Conditions" XSizeAbs="5" YSizeAbs="5"/>
    </Skin>
  </Skins>
</Root>
)";

// What a control announces of its conditions and its value.
inline const char16_t* const kAnnouncementNames[] = {
    u"NID_CONDITION_CHANGE",
    u"NID_HAS_FOCUS_CONDITION_CHANGE",
    u"NID_CONTAINS_FOCUS_CONDITION_CHANGE",
    u"NID_HOVER_CONDITION_CHANGE",
    u"NID_CAPTURE_CONDITION_CHANGE",
    u"NID_LEFT_DRAG_CONDITION_CHANGE",
    u"NID_MIDDLE_DRAG_CONDITION_CHANGE",
    u"NID_RIGHT_DRAG_CONDITION_CHANGE",
    u"NID_ENABLED_CONDITION_CHANGE",
    u"NID_VISIBLITY_CONDITION_CHANGE",
    u"NID_VALUE_CHANGE",
};

// A control whose input flags the test sets. From the start of its build, everything it announces and the
// hooks and repaints it runs go into the shared log as "name:what"; a repaint notes whether the control
// showed at that moment.
class ConditionsControl : public LControl {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<ConditionsControl>(out, parent, descriptor);
    }

    ConditionsControl(const RCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {
        ++alive;
    }
    ~ConditionsControl() override { --alive; }

    using LControl::m_capture;
    using LControl::m_containsFocus;
    using LControl::m_dragMode;
    using LControl::m_hasFocus;
    using LControl::m_leftDrag;
    using LControl::m_leftPressed;
    using LControl::m_middleDrag;
    using LControl::m_middlePressed;
    using LControl::m_pointerOver;
    using LControl::m_pressPoint;
    using LControl::m_rightDrag;
    using LControl::m_rightPressed;

    OVRESULT ApplyDescriptor(const RCPtr<LControlDescriptor>& descriptor) override {
        if (!IsDescriptorApplied() && log) {
            m_recorder = LRecorder::Create(Name(), log);
            for (const char16_t* name : kAnnouncementNames)
                m_recorder->Subscribe(RCPtr<LNotificationDistributor>(this), name, 0);
        }
        return LControl::ApplyDescriptor(descriptor);
    }
    OVRESULT OnConditionsChanged(const RCPtr<LConditionsParam>&) override {
        return Note("OnConditionsChanged");
    }
    OVRESULT BeginDragMove() override { return Note("BeginDragMove"); }
    OVRESULT EndDragMove() override { return Note("EndDragMove"); }
    OVRESULT InvalidateRect(const RectT<double>& rect, bool clipToParent) override {
        Note(IsShowing(false) ? "InvalidateRect(showing)" : "InvalidateRect(hidden)");
        return LControl::InvalidateRect(rect, clipToParent);
    }

    static inline DeliveryLog* log = nullptr;
    static inline int alive = 0;

private:
    // Held here: a client held only by its subscriptions lets go of them.
    RCPtr<LRecorder> m_recorder;

    std::string Name() const { return GetName().ToUTF8().GetBuffer(); }
    OVRESULT Note(const char* what) {
        if (log)
            log->push_back(Name() + ":" + what);
        return S_OK;
    }
};

// The log of the controls, which outlives the bed's window and the controls it closes as it goes.
struct ConditionsLog {
    DeliveryLog log;
};

// The tree of kConditionsSkin as the root control of the bed's window, its bits settled, the log empty.
class ConditionsTestBed : public ConditionsLog, public ControlTestBed {
public:
    ConditionsTestBed() : ControlTestBed(kConditionsSkin) {
        factory->RegisterControlCreateFunction(u"Test.Conditions", &ConditionsControl::Create);
        ConditionsControl::log = &log;
    }
    ~ConditionsTestBed() {
        // The controls still running close with the window and may still speak.
        window->SetRootControl(RCPtr<LControl>());
        ConditionsControl::log = nullptr;
    }

    // A top-level control of the skin, without root window.
    RCPtr<LControl> Make(const char16_t* name) {
        RCPtr<LControl> control;
        return factory->CreateControlByName(control, name, RCPtr<LRootWindow>());
    }

    // Builds the window's tree; its sizes come with the window, so its bits are settled once.
    // The window has no keyboard focus: the controls' bits start without it.
    RCPtr<LControl> ShowMain() {
        services.focus = false;
        window->SetRootControlByName(u"main");
        const RCPtr<LControl> main = window->GetRootControl();
        main->UpdateConditions();
        log.clear();
        return main;
    }

    // The control of that name in the tree of the top control.
    static ConditionsControl& Find(const RCPtr<LControl>& top, const char16_t* name) {
        ConditionsControl* found = TryFind(top, name);
        if (!found)
            throw std::runtime_error("no control of that name");
        return *found;
    }

private:
    static ConditionsControl* TryFind(const RCPtr<LControl>& top, const char16_t* name) {
        if (top->GetName() == name)
            return dynamic_cast<ConditionsControl*>(top.Get());
        for (uint32_t index = 0; index < top->GetChildren().GetCount(); ++index) {
            if (ConditionsControl* found =
                    TryFind(top->GetChildren().GetAt(index, LControl::kInsertionOrder), name))
                return found;
        }
        return nullptr;
    }
};

} // namespace OV
