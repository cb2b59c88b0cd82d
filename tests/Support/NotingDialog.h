#pragma once

#include "OVFramework/Controls/Dialog.h"
#include "tests/Support/Recorder.h"

namespace OV {

// A dialog whose closed hook writes "dialog:OnClosed" into the log the test gives it.
class NotingDialog : public LDialog {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<NotingDialog>(out, parent, descriptor);
    }
    NotingDialog(const RCPtr<LControl>& parent, const WString& name) : LDialog(parent, name) {}

    DeliveryLog* log = nullptr;

protected:
    void OnClosed() override {
        if (log)
            log->push_back("dialog:OnClosed");
    }
};

} // namespace OV
