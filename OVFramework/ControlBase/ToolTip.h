#pragma once

namespace OV {

// What a control asks of the tool tip it made from the skin's "toolTip": the tool tip itself decides when
// it becomes visible and when it goes again.
class IToolTip {
public:
    virtual void Show() = 0;
    virtual void Hide() = 0;

protected:
    ~IToolTip() = default;
};

} // namespace OV
