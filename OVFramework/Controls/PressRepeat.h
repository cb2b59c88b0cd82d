#pragma once

namespace OV {

// The pace of a press held down that does its work again (a button's auto-repeat, the steps of a slider's or
// a scroll bar's track): the first repeat after the delay, then one every interval, as the idle passes read
// the application's clock in seconds. Buttons and sliders repeat after 0.3 s, then every 0.1 s.
class PressRepeat {
public:
    // The clock sums whole milliseconds as decimal fractions, which do not add up exactly: a wait that is
    // within half a millisecond of its end has ended.
    static constexpr double kClockSlack = 0.0005;

    constexpr PressRepeat(double delay = 0.3, double interval = 0.1) : m_delay(delay), m_interval(interval) {}

    // The press: the first repeat is due after the delay.
    void Start(double now);
    // The time since the last pass does not count, as while the pointer was off the control.
    void Resume(double now) { m_stamp = now; }
    // Counts down the time since the last pass; true when a repeat is due, once however long the pass took.
    bool Due(double now);

private:
    double m_delay;
    double m_interval;
    double m_stamp = 0;
    double m_countdown = 0;
};

} // namespace OV
