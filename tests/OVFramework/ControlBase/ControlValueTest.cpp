/*
 * Checks how a control stores its value, limits it to 0 to 1, announces changes and maps it to a
 * range and back. The fixture subscribes a recorder to one control's NID_VALUE_CHANGE and keeps
 * the parameter of each announcement, so tests can count them and read the values sent. One test
 * builds a whole tree instead and reads the bed's log.
 */
#include "ConditionsTestBed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace OV {
namespace {

class ControlValueTest : public ::testing::Test {
protected:
    ControlValueTest() {
        listener->Subscribe(RCPtr<LNotificationDistributor>(control), u"NID_VALUE_CHANGE", 0);
        // The cast gives an empty pointer if the data is of another type, which the value test
        // checks before it reads the parameter.
        listener->action = [this](LRecorder&, const RCPtr<LNotification>& notification) {
            sent.push_back(DynamicRCPtrCast<LValueParam>(notification->GetData()));
        };
    }

    // The order matters: `control` is made by the bed, and the recorder is created with the
    // address of its log.
    ConditionsTestBed bed;
    RCPtr<LControl> control = bed.Make(u"lone");
    DeliveryLog listenerLog;
    RCPtr<LRecorder> listener = LRecorder::Create("listener", &listenerLog);
    std::vector<RCPtr<LValueParam>> sent;
};

TEST_F(ControlValueTest, AValueIsLimitedAndOnlyAChangeIsAnnounced) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    struct Row {
        double value;
        double stored;
        bool announced;
    };
    // The rows run on one control, so each starts from the value the row before left. That is why
    // the second 0.5 and the 1 after infinity are silent.
    const Row rows[] = {
        {0.5, 0.5, true},
        {0.5, 0.5, false},
        {7, 1, true},
        {std::nan(""), 1, false}, // NaN passes both limits and never equals the stored value
        {-kInfinity, 0, true},
        {std::nan(""), 0, false},
        {kInfinity, 1, true},
        {1, 1, false},
        {-0.25, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        sent.clear();
        EXPECT_EQ(control->SetValue(row.value), row.stored);
        EXPECT_EQ(control->GetValue(), row.stored);
        ASSERT_EQ(sent.size(), row.announced ? 1u : 0u);
        if (row.announced) {
            ASSERT_TRUE(sent[0]);
            EXPECT_EQ(sent[0]->value, row.stored);
        }
    }
}

TEST_F(ControlValueTest, EveryAnnouncementHasAParameterOfItsOwnWithTheScaledValue) {
    ASSERT_EQ(control->SetValueRange(20, 20000, 1), S_OK);
    control->SetValue(0.5);
    control->SetValue(1);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[0], sent[1]) << "a listener may keep the parameter";
    EXPECT_EQ(sent[0]->value, 0.5);
    // With scale type 1 the middle is the geometric mean of the limits: the square root of 20 *
    // 20000 = 400000 is about 632.4555.
    EXPECT_NEAR(sent[0]->scaledValue, 632.455532, 1e-6);
    EXPECT_EQ(sent[1]->scaledValue, 20000);
}

TEST_F(ControlValueTest, RangesMapValuesBothWaysAndABadRangeKeepsTheOldOne) {
    ASSERT_EQ(control->SetValueRange(20, 20000, 1), S_OK);
    EXPECT_NEAR(control->NormalizedToValue(0.5), 632.455532, 1e-6);
    EXPECT_NEAR(control->ValueToNormalized(632.455532), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(control->ValueToNormalized(1), 0) << "limited to the range first";

    // The first three rows fail under scale type 1 through a zero, a negative or a NaN limit. The
    // last two have usable limits but scale types 2 and -1, which are refused.
    const struct {
        double minimum;
        double maximum;
        int32_t scaleType;
    } refused[] = {{0, 100, 1}, {20, -1, 1}, {std::nan(""), 100, 1}, {0, 1, 2}, {0, 1, -1}};
    for (const auto& range : refused) {
        EXPECT_EQ(control->SetValueRange(range.minimum, range.maximum, range.scaleType), E_INVALIDARG);
        EXPECT_NEAR(control->NormalizedToValue(0.5), 632.455532, 1e-6) << "the old range stays";
    }

    // A reversed linear range.
    ASSERT_EQ(control->SetValueRange(10, 0, 0), S_OK);
    // From 10 down to 0, the value 2.5 lies at (2.5 - 10) / (0 - 10) = 0.75. The value 12 is
    // limited to 10, hence 0. Position 2 gives 10 + 2 * (0 - 10) = -10.
    EXPECT_DOUBLE_EQ(control->ValueToNormalized(2.5), 0.75);
    EXPECT_DOUBLE_EQ(control->ValueToNormalized(12), 0);
    EXPECT_DOUBLE_EQ(control->NormalizedToValue(0.75), 2.5);
    EXPECT_DOUBLE_EQ(control->NormalizedToValue(2), -10) << "the position is not limited";

    // A range of no width is accepted, and its value maps to 0 instead of a division by zero.
    ASSERT_EQ(control->SetValueRange(5, 5, 0), S_OK);
    EXPECT_EQ(control->ValueToNormalized(5), 0);
    EXPECT_TRUE(sent.empty()) << "a range changes and announces no value";
    EXPECT_EQ(control->GetValue(), 0);
}

TEST_F(ControlValueTest, AnInitialValueIsAnnouncedOnceWhileTheControlIsBuilt) {
    ASSERT_EQ(bed.window->SetRootControlByName(u"main"), S_OK);
    const auto isValueChange = [](const std::string& line) {
        return line.ends_with(":NID_VALUE_CHANGE");
    };
    // One announcement in total and one from "quarter" together mean that no other control
    // announces a value while the tree is built.
    EXPECT_EQ(std::count_if(bed.log.begin(), bed.log.end(), isValueChange), 1);
    EXPECT_EQ(std::count(bed.log.begin(), bed.log.end(), "quarter:NID_VALUE_CHANGE"), 1);
    EXPECT_EQ(ConditionsTestBed::Find(bed.window->GetRootControl(), u"quarter").GetValue(), 0.25);
}

TEST_F(ControlValueTest, TextAsTheValueSetsTheLabel) {
    EXPECT_EQ(control->SetValueFromText(u"12 %"), S_OK);
    EXPECT_EQ(control->GetText(), u"12 %");
    // The same text again returns 1 instead of S_OK, as nothing changed.
    EXPECT_EQ(control->SetValueFromText(u"12 %"), 1);
    EXPECT_EQ(control->GetValue(), 0) << "the base keeps its value";
}

} // namespace
} // namespace OV
