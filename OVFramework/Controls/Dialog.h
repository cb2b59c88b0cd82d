#pragma once

#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Controls/Panel.h"

#include <cstdint>

namespace OV {

// The data of "NID_DIALOG_CLOSING": a listener sets cancel to keep the dialog open.
class LCancelArgs : public LRefCountedObject {
public:
    bool cancel = false;
};

// The root control of a dialog window: a panel of fields that owns the dialog's result and closes it in a
// sequence its listeners may stop. No skin class makes one; an application derives its dialogs from it.
class LDialog : public LPanel, public IDialog {
public:
    LDialog(const RCPtr<LControl>& parent, const WString& name) : LPanel(parent, name) {}

    // Stores the result and sends "NID_DIALOG_CLOSING"; unless a listener cancels, the window is asked to
    // close with the result, "NID_DIALOG_CLOSED" follows and OnClosed runs last. Without a window that takes
    // the request the close stops there, with a debug line.
    void Close(int32_t result) override;
    using LPanel::Close;
    // The value of the last Close, cancelled or not.
    int32_t GetDialogResult() const { return m_result; }

protected:
    ~LDialog() override = default;
    // The last step of a close that went through.
    virtual void OnClosed() {}

private:
    int32_t m_result = 0;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LCancelArgs);
OV_CLASS_TYPE_NAME(OV::LDialog);
