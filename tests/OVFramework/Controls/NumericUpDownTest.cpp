/*
 * Drives a numeric entry control through its text box, its Up button and the Up key, and compares
 * the number it holds with the text it shows. Characters go through the harness to the focused
 * text box, and Enter then validates, clamps and stores the entry. The control holds a normalized
 * value, so the tests convert with ValueToNormalized and NormalizedToValue, whose results depend
 * on the range set last. Repeated and delayed steps happen during the harness's idle calls.
 */
#include "OVFramework/Controls/NumericUpDown.h"

#include "tests/Support/PrintableString.h"
#include "tests/Support/Recorder.h"
#include "tests/Support/TextSkin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV {
namespace {

using namespace TextSkin;

// "number" over the range 0..127, its text box focused.
class NumericUpDownTest : public TextWindow, public testing::Test {
protected:
    NumericUpDownTest() {
        EXPECT_EQ(number.SetValueRange(0, 127, 0), S_OK);
        text.SetFocus(true);
    }

    void Type(const char16_t* characters) {
        for (const char16_t* unit = characters; *unit; ++unit)
            harness.Character(*unit);
    }

    double Value() const { return number.NormalizedToValue(number.GetValue()); }

    // Declared before text, which is initialised from it; both are bound before the constructor
    // body uses them.
    LNumericUpDown& number = dynamic_cast<LNumericUpDown&>(harness.Find(u"number"));
    LTextBox& text = *number.GetTextBox();
};

TEST_F(NumericUpDownTest, AnEntryBeyondTheRangeBecomesTheBound) {
    EXPECT_EQ(Printable(text.GetText()), "0");
    // Selecting from 0 to -1 covers the whole text, so the typed digits replace the "0" instead of
    // joining it.
    text.SelectRange(0, -1);
    Type(u"500");
    EXPECT_EQ(Printable(text.GetText()), "500");
    harness.Key(kEnter);
    EXPECT_EQ(Value(), 127);
    EXPECT_EQ(Printable(text.GetText()), "127");
    // Letters and, without a negative minimum, the minus sign are refused.
    Type(u"-x");
    EXPECT_EQ(Printable(text.GetText()), "127");
    EXPECT_EQ(number.SetValueRange(-10, 10, 0), S_OK);
    text.SelectRange(0, -1);
    Type(u"-4");
    harness.Key(kEnter);
    EXPECT_EQ(Value(), -4);
}

// An entry that clamps to the value already held: at a bound the text becomes the bound; inside the range
// the typed text of that value stays as typed. The value does not change.
TEST_F(NumericUpDownTest, AnEntryOfTheHeldValueIsRewrittenOnlyAtABound) {
    struct Case {
        double minimum;
        double maximum;
        double value;
        const char16_t* typed;
        const char* text;
    };
    // "00" reads as 0, the minimum, and is rewritten to "0"; "05" reads as 5, inside 0..127, and
    // keeps its leading zero.
    const Case cases[] = {{0, 127, 127, u"900", "127"},
                          {-10, 10, -10, u"-50", "-10"},
                          {0, 127, 0, u"00", "0"},
                          {0, 127, 5, u"05", "05"}};
    harness.Listen(number, {u"NID_VALUE_CHANGE"});
    for (const Case& test : cases) {
        ASSERT_EQ(number.SetValueRange(test.minimum, test.maximum, 0), S_OK);
        number.SetValue(number.ValueToNormalized(test.value));
        // Empties the record of changes caused by the setup, so the check after Enter sees only
        // what the entry caused.
        harness.TakeNotifications();
        text.SelectRange(0, -1);
        Type(test.typed);
        harness.Key(kEnter);
        EXPECT_EQ(Printable(text.GetText()), test.text) << test.value;
        EXPECT_EQ(Value(), test.value);
        EXPECT_TRUE(harness.TakeNotifications().empty()) << test.value;
    }
}

TEST_F(NumericUpDownTest, AnOwnersValueShowsRoundedAndBecomesWhatIsShown) {
    harness.Listen(number, {u"NID_VALUE_CHANGE"});
    number.SetValue(number.ValueToNormalized(41.6));
    EXPECT_EQ(Printable(text.GetText()), "42");
    EXPECT_EQ(Value(), 42);
    // One SetValue call notifies twice here, where the 41.6 passed in ends as a held 42.
    EXPECT_EQ(harness.TakeNotifications(),
              (std::vector<std::string>{"number:NID_VALUE_CHANGE", "number:NID_VALUE_CHANGE"}));
    // Halves round away from zero; rounding to even would give 42 and -42.
    EXPECT_EQ(Printable(LNumericUpDown::FormatValue(42.5)), "43");
    EXPECT_EQ(Printable(LNumericUpDown::FormatValue(-42.5)), "-43");
}

TEST_F(NumericUpDownTest, AnInvalidRangeChangesNothing) {
    EXPECT_EQ(number.SetValueRange(0, 10, 1), E_INVALIDARG);
    EXPECT_EQ(number.SetValueRange(1, 10, 2), E_INVALIDARG);
    // Normalized 1 is the maximum, so 127 shows that the constructor's range is still in force;
    // either rejected range would have given 10.
    EXPECT_EQ(number.NormalizedToValue(1), 127);
}

TEST_F(NumericUpDownTest, ARejectedValidationKeepsTheValue) {
    number.SetValue(number.ValueToNormalized(5));
    DeliveryLog log;
    const RCPtr<LRecorder> owner = LRecorder::Create("owner", &log);
    owner->action = [](LRecorder&, const RCPtr<LNotification>& notification) {
        if (auto* params = dynamic_cast<LTextValidationParams*>(notification->GetData().Get()))
            params->SetAccepted(false);
    };
    owner->Subscribe(RCPtr<LNotificationDistributor>(&number), u"NID_TEXTBOX_VALIDATING", 0);
    text.SelectRange(0, -1);
    Type(u"9");
    harness.Key(kEnter);
    EXPECT_EQ(Value(), 5);
    // The refused text is not put back to "5", so text and value differ after a rejection.
    EXPECT_EQ(Printable(text.GetText()), "9");
    EXPECT_EQ(log, DeliveryLog{"owner:NID_TEXTBOX_VALIDATING"});
    // The control outlives this test body's log, so the recorder must stop listening before the
    // log is destroyed.
    owner->UnsubscribeAll();
}

TEST_F(NumericUpDownTest, AHeldUpButtonStepsUntilTheMaximum) {
    number.SetValue(number.ValueToNormalized(120));
    LControl& up = harness.Find(u"buttonUp");
    const PointT<double> origin = up.GetPositionInRoot();
    const PointT<int32_t> centre{static_cast<int32_t>(origin.x + 8), static_cast<int32_t>(origin.y + 5)};
    harness.Press(centre);
    EXPECT_EQ(Value(), 121);
    harness.IdleFor(300, 10);
    EXPECT_EQ(Value(), 122);
    harness.IdleFor(2000, 10);
    // Five steps lead from 122 to 127; the button is still down, so it is the bound that stops the
    // count.
    EXPECT_EQ(Value(), 127);
    harness.Release(centre);
    EXPECT_EQ(Printable(text.GetText()), "127");
}

TEST_F(NumericUpDownTest, TheUpKeyStepsOnceAfterThePressTime) {
    auto& window = dynamic_cast<KeyWindow&>(harness.Find(u"window"));
    harness.Key(kUp);
    EXPECT_EQ(Value(), 0);
    harness.Idle(149);
    EXPECT_EQ(Value(), 0);
    // This makes 149 + 2 = 151 ms since the key, past the press time; the 1000 ms that follow
    // bring no repeat.
    harness.Idle(2);
    EXPECT_EQ(Value(), 1);
    harness.IdleFor(1000, 50);
    EXPECT_EQ(Value(), 1);
    EXPECT_TRUE(window.hotKeys.empty());
    // Other keys, and Up with a modifier, go on to the keys of the window.
    window.hotKeys.clear();
    harness.Key(kF5);
    harness.Key(kUp | kShift);
    EXPECT_EQ(window.hotKeys, (std::vector<uint32_t>{kF5, kUp | kShift}));
    EXPECT_EQ(Value(), 1);
}

} // namespace
} // namespace OV
