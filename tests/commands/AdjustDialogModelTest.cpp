/*
 * Drives the model behind the adjust dialog without a window, through the calls that its controls
 * would make, and checks the display it offers. The model edits a working copy of the parameter
 * set. Typed text is held until Enter, a change of field, Save, Apply or Ok takes it over, and
 * then it is checked against the rules of the field shown. Apply and Ok write the copy back to the
 * set; Cancel drops what was not yet applied. Refusals and questions go through the fake user
 * interface.
 */
#include "commands/model/AdjustDialogModel.h"

#include <gtest/gtest.h>

#include "../support/FakeUi.h"
#include "settings/EvaluationSettings.h"

namespace kiv {
namespace {

using test::FakeUi;

// Keeps the order of the calls as a string, one character for each, so that a test can compare the
// whole sequence at once.
struct CountingHost : AdjustHost {
    void RemoveFromEnvelope() override { calls += "-"; }
    void AddToEnvelope() override { calls += "+"; }
    void Refresh() override { calls += "r"; }
    std::string calls;
};

// One parameter "A": value 1, limits 0..10, step 0.5, DiffBase 0.05, width 8, precision 2.
ParameterSet OneParameter(double value = 1.0, int precision = 2) {
    // The range from -20 to 10 puts the middle of the slider at -5. Many expected texts below are
    // worked out from these numbers, so a change here changes them as well.
    ParameterSet set(1, "Test");
    set.DefineParameter(0, {.Name = "A", .Value = value, .Low = -20, .High = 10, .Step = 0.5,
                            .DiffBase = 0.05, .Width = 8, .Precision = precision});
    return set;
}

class AdjustDialogModelTest : public ::testing::Test {
protected:
    // The settings are shared by the whole program, and one test below changes the confirmation
    // level; without the reset it would carry over into later tests.
    void SetUp() override { ResetSettings(); }
    FakeUi ui;
};

// The value 5 is the middle of 0 to 10 and so lies at 125 of 250 slider positions. Without a host
// there is nothing to apply to, and Apply is disabled.
TEST_F(AdjustDialogModelTest, OpensOnValueOfFirstParameter) {
    ParameterSet set(2, "Peak1");
    set.DefineParameter(0, {.Name = "Energy", .Value = 5, .Low = 0, .High = 10, .Step = 1, .DiffBase = 0.1,
                            .Width = 8, .Precision = 2});
    set.DefineParameter(1, {.Name = "Width", .Value = 2, .Low = 1, .High = 3, .Step = 0.1, .DiffBase = 0.01,
                            .Width = 8, .Precision = 2});
    AdjustDialogModel m(set, ui, nullptr, "Adjust");
    const AdjustDisplay& d = m.Display();
    EXPECT_EQ(d.title, "Adjust Peak1");
    EXPECT_EQ(d.parameter, 0);
    EXPECT_EQ(d.field, FieldValue);
    EXPECT_EQ(d.currentText, "5.00");
    EXPECT_EQ(d.minimumText, "0.00");
    EXPECT_EQ(d.maximumText, "10.00");
    EXPECT_EQ(d.sliderPosition, 125);
    EXPECT_EQ(d.sliderPage, 25);
    EXPECT_EQ(d.height, 255);
    EXPECT_EQ(d.partner, "Not linked");
    EXPECT_FALSE(d.applyEnabled);
    EXPECT_FALSE(d.logEnabled);  // the low limit 0 allows no logarithmic slider
    EXPECT_EQ((std::vector<std::string>{"Energy", "Width"}), d.parameterNames);
}

// The text must be stored before the shown field changes. Otherwise 7.5 would be lost or end up in
// the high limit.
TEST_F(AdjustDialogModelTest, TypedValueGoesToTheFieldShownBeforeTheSwitch) {
    ParameterSet set = OneParameter();
    AdjustDialogModel m(set, ui, nullptr, "Adjust");
    m.SetCurrentText("7.5");
    m.SelectField(FieldHighLimit);
    EXPECT_DOUBLE_EQ(m.Working()[0].Value, 7.5);
    EXPECT_FLOAT_EQ(m.Working()[0].HighLimit, 10.0f);
    EXPECT_EQ(m.Display().currentText, "10.00");
    EXPECT_DOUBLE_EQ(set[0].Value, 1.0);  // only the copy changed
}

// One input that must be refused, with the exact messages in the order they appear.
struct RefusalCase {
    int field;
    std::string text;
    std::vector<std::string> messages;
};

class AdjustRefusals : public AdjustDialogModelTest, public ::testing::WithParamInterface<RefusalCase> {};

// The starting value is -1, so that a low limit of 0 lies above it and a high limit of -2 below
// it. All the numbers of the record are compared, because a refusal must not change a neighbouring
// field either.
TEST_P(AdjustRefusals, RefusedInputLeavesTheFieldUnchanged) {
    const RefusalCase& c = GetParam();
    ParameterSet set = OneParameter(-1.0);
    AdjustDialogModel m(set, ui, nullptr, "Adjust");
    m.SelectField(c.field);
    const Parameter before = m.Working()[0];
    m.SetCurrentText(c.text);
    m.EnterCurrent();
    ASSERT_EQ(ui.messages.size(), c.messages.size());
    for (std::size_t i = 0; i < c.messages.size(); ++i) {
        EXPECT_EQ(ui.messages[i].text, c.messages[i]) << i;
        EXPECT_EQ(ui.messages[i].caption, "Parameter input error");
    }
    const Parameter& after = m.Working()[0];
    EXPECT_EQ(after.Value, before.Value);
    EXPECT_EQ(after.LowLimit, before.LowLimit);
    EXPECT_EQ(after.HighLimit, before.HighLimit);
    EXPECT_EQ(after.Step, before.Step);
    EXPECT_EQ(after.DiffBase, before.DiffBase);
    EXPECT_EQ(after.Width, before.Width);
    EXPECT_EQ(after.Precision, before.Precision);
}

// The step may go from a tenth to ten times its present 0.5, and DiffBase likewise around 0.05. A
// DiffBase of 0 breaks two rules and gives both messages, while a step of 0 gives just the first.
INSTANTIATE_TEST_SUITE_P(
    Fields, AdjustRefusals,
    ::testing::Values(RefusalCase{FieldLowLimit, "0", {"Value should be lower than -1.00"}},
                      RefusalCase{FieldHighLimit, "-2", {"Value should be higher than -1.00"}},
                      RefusalCase{FieldStep, "0", {"Step Value should be >0"}},
                      RefusalCase{FieldStep, "6", {"Step size should be between 5E-2 and 5"}},
                      RefusalCase{FieldDiffBase, "0",
                                  {"dBase Value should be >0", "dBase size should be between 5E-3 and 5E-1"}},
                      RefusalCase{FieldWidth, "3", {"Field width should be between 4 and 12"}},
                      RefusalCase{FieldWidth, "13", {"Field width should be between 4 and 12"}},
                      RefusalCase{FieldPrecision, "-2", {"Precision should be between -1 and 7"}},
                      RefusalCase{FieldPrecision, "8", {"Precision should be between -1 and 7"}}));

// Without a link, a value that is too large is no error: 50 becomes the high limit of 10 and no
// message appears.
TEST_F(AdjustDialogModelTest, ValueOutsideTheLimitsIsClampedWhenNotLinked) {
    ParameterSet set = OneParameter();
    AdjustDialogModel m(set, ui, nullptr, "Adjust");
    m.SetCurrentText("50");
    m.EnterCurrent();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_DOUBLE_EQ(m.Working()[0].Value, 10.0);
}

// The typed 5 is within the limits, but a replacing link goes on showing the master's 100, which
// is not. The input is therefore refused and the record keeps its 100.
TEST_F(AdjustDialogModelTest, LinkedValueOutsideTheLimitsIsRefusedAndRestored) {
    ParameterSet master(1, "M");
    master.DefineParameter(0, {.Name = "E", .Value = 100, .Low = 0, .High = 1000, .Step = 1, .DiffBase = 0.1,
                               .Width = 8, .Precision = 2});
    ParameterSet set = OneParameter();
    set[0].SetLink(&master, 0, LinkReplace, &set);  // shows 100, outside -20..10
    AdjustDialogModel m(set, ui, nullptr, "Adjust");
    EXPECT_EQ(m.Display().height, 320);
    EXPECT_EQ(m.Display().partner, "M/E");
    EXPECT_EQ(m.Display().linkMark, "=");
    m.SetCurrentText("5");
    m.EnterCurrent();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Value should be between -20.00 and 10.00");
    EXPECT_DOUBLE_EQ(m.Working()[0].Value, 100.0);
}

// With an adding link the box shows the sum, so what is stored is the typed value less the
// master's: 5 - 100 = -95. The limits apply to the 5 that is shown, not to the -95.
TEST_F(AdjustDialogModelTest, AddLinkedValueStoresTheOperand) {
    ParameterSet master(1, "M");
    master.DefineParameter(0, {.Name = "E", .Value = 100, .Low = 0, .High = 1000, .Step = 1, .DiffBase = 0.1,
                               .Width = 8, .Precision = 2});
    ParameterSet set = OneParameter();
    set[0].SetLink(&master, 0, LinkAdd, &set);
    AdjustDialogModel m(set, ui, nullptr, "Adjust");
    EXPECT_EQ(m.Display().linkMark, "+");
    m.SetCurrentText("5");
    m.EnterCurrent();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_DOUBLE_EQ(m.Working()[0].Value, -95.0);
}

// The number in front is not used when characters are left over. The message carries the unread
// rest, "xy", as its caption.
TEST_F(AdjustDialogModelTest, TextWithLeftoverCharactersIsNotStored) {
    ParameterSet set = OneParameter();
    AdjustDialogModel m(set, ui, nullptr, "Adjust");
    m.SetCurrentText("3.5xy");
    m.EnterCurrent();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "xy");
    EXPECT_EQ(ui.messages[0].text, "problem at");
    EXPECT_DOUBLE_EQ(m.Working()[0].Value, 1.0);
}

// The starting precision and value, the field to edit, and the first and last number it accepts,
// both included.
struct BoundCase {
    int precision;
    double value;
    int field;
    int lowestAccepted, highestAccepted;
};

class AdjustBounds : public AdjustDialogModelTest, public ::testing::WithParamInterface<BoundCase> {};

// Tries each number of the range and one beyond either end. Every round has a new set and model,
// because an accepted width or precision could shift the limits for the next number.
TEST_P(AdjustBounds, WidthAndPrecisionAcceptExactlyTheirRange) {
    const BoundCase& c = GetParam();
    for (int v = c.lowestAccepted - 1; v <= c.highestAccepted + 1; ++v) {
        ParameterSet set = OneParameter(c.value, c.precision);
        AdjustDialogModel m(set, ui, nullptr, "Adjust");
        m.SelectField(c.field);
        m.SetCurrentText(std::to_string(v));
        // Drops the messages of earlier rounds, so that the check below sees those of this input
        // alone.
        ui.messages.clear();
        m.EnterCurrent();
        const bool accepted = v >= c.lowestAccepted && v <= c.highestAccepted;
        EXPECT_EQ(ui.messages.empty(), accepted) << "value " << v;
        const int stored = c.field == FieldWidth ? m.Working()[0].Width : m.Working()[0].Precision;
        if (accepted) {
            EXPECT_EQ(stored, v);
        }
    }
}

// The smallest width depends on the value: -1.0 needs one column more than 1.0, 4 instead of 3. A
// precision of -1 raises the upper limits, for the width from 12 to 18 and for the precision from
// 7 to 15.
INSTANTIATE_TEST_SUITE_P(Table, AdjustBounds,
                         ::testing::Values(BoundCase{2, -1.0, FieldWidth, 4, 12},
                                           BoundCase{2, 1.0, FieldWidth, 3, 12},
                                           BoundCase{-1, -1.0, FieldWidth, 8, 18},
                                           BoundCase{2, 1.0, FieldPrecision, -1, 7},
                                           BoundCase{-1, 1.0, FieldPrecision, -1, 15}));

// The scale is linear over 250 positions: 125 gives -20 + 30 * 125 / 250 = -5. The ends must give
// the limits themselves, without a rounding error.
TEST_F(AdjustDialogModelTest, SliderEndsGiveTheLimits) {
    ParameterSet set = OneParameter();
    AdjustDialogModel m(set, ui, nullptr, "Adjust");
    m.SliderMoved(250);
    EXPECT_DOUBLE_EQ(m.Working()[0].Value, 10.0);
    EXPECT_EQ(m.Display().currentText, "10.00");
    m.SliderMoved(0);
    EXPECT_DOUBLE_EQ(m.Working()[0].Value, -20.0);
    m.SliderMoved(125);
    EXPECT_DOUBLE_EQ(m.Working()[0].Value, -5.0);
}

// The step's slider is logarithmic and cannot be switched to linear. Its range of 0.05 to 5 is a
// factor of 100, so half of the way is a factor of 10 and gives 0.5.
TEST_F(AdjustDialogModelTest, LogSliderOnStep) {
    ParameterSet set = OneParameter();
    AdjustDialogModel m(set, ui, nullptr, "Adjust");
    m.SelectField(FieldStep);
    EXPECT_TRUE(m.Display().logChecked);
    EXPECT_FALSE(m.Display().logEnabled);
    EXPECT_EQ(m.Display().sliderPosition, 125);  // 0.5 halfway between 0.05 and 5 on a log scale
    m.SliderMoved(250);
    EXPECT_FLOAT_EQ(m.Working()[0].Step, 5.0f);
}

// With two decimals the step would be shown as 0.00. Ok reads the shown text back, so the text has
// to hold the step, or closing the dialog would refuse or change a field that nobody edited.
TEST_F(AdjustDialogModelTest, SmallStepIsShownInScientificNotation) {
    ParameterSet set(1, "S");
    set.DefineParameter(0, {.Name = "A", .Value = 1, .Low = 0, .High = 2, .Step = 0.001, .DiffBase = 0.0001,
                            .Width = 8, .Precision = 2});
    AdjustDialogModel m(set, ui, nullptr, "Adjust");
    m.SelectField(FieldStep);
    EXPECT_EQ(m.Display().currentText, "1E-3");
    m.Ok();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FLOAT_EQ(set[0].Step, 0.001f);
}

// From 9.8 one step down gives 9.3 and one up gives 9.8 again; the next would give 10.3 and stops
// at the high limit.
TEST_F(AdjustDialogModelTest, StepButtonsMoveByStepWithinLimits) {
    ParameterSet set = OneParameter(9.8);
    AdjustDialogModel m(set, ui, nullptr, "Adjust");
    m.StepDown();
    EXPECT_NEAR(m.Working()[0].Value, 9.3, 1e-9);
    m.StepUp();
    m.StepUp();
    EXPECT_DOUBLE_EQ(m.Working()[0].Value, 10.0);
}

// Each field has its own bit, so fixing the high limit leaves the bit of the value set. A fixed
// value can be neither typed nor stepped.
TEST_F(AdjustDialogModelTest, FixedTogglesTheBitOfTheShownField) {
    ParameterSet set = OneParameter();
    AdjustDialogModel m(set, ui, nullptr, "Adjust");
    m.ToggleFixed();
    EXPECT_EQ(m.Working()[0].Flags, FixedValue);
    EXPECT_TRUE(m.Display().fixedChecked);
    EXPECT_FALSE(m.Display().currentEnabled);
    EXPECT_FALSE(m.Display().stepEnabled);
    m.SelectField(FieldHighLimit);
    m.ToggleFixed();
    EXPECT_EQ(m.Working()[0].Flags, FixedValue | FixedHigh);
}

// Save takes over the typed 2 before it makes its copy, which is why Restore brings back 2 and not
// the original 1. The caller's set keeps its 1 throughout.
TEST_F(AdjustDialogModelTest, SaveAndRestoreActOnTheCopiesOnly) {
    ParameterSet set = OneParameter();
    AdjustDialogModel m(set, ui, nullptr, "Adjust");
    m.SetCurrentText("2");
    m.Save();
    m.SetCurrentText("3");
    m.EnterCurrent();
    EXPECT_DOUBLE_EQ(m.Working()[0].Value, 3.0);
    m.Restore();
    EXPECT_DOUBLE_EQ(m.Working()[0].Value, 2.0);
    EXPECT_EQ(m.Display().currentText, "2.00");
    EXPECT_DOUBLE_EQ(set[0].Value, 1.0);
}

TEST_F(AdjustDialogModelTest, CancelAfterApplyKeepsWhatApplyWrote) {
    ParameterSet set = OneParameter();
    CountingHost host;
    AdjustDialogModel m(set, ui, &host, "Adjust");
    EXPECT_TRUE(m.Display().applyEnabled);
    m.SetCurrentText("4");
    m.Apply();
    // The old contribution is taken out before the new one is added, and the refresh comes last,
    // when both are done.
    EXPECT_EQ(host.calls, "-+r");
    EXPECT_DOUBLE_EQ(set[0].Value, 4.0);
    m.SetCurrentText("6");
    m.EnterCurrent();
    // The 6 was entered into the working copy after Apply, so Cancel discards it; the 4 is already
    // in the set and is not undone.
    EXPECT_TRUE(m.Cancel());
    EXPECT_EQ(m.EndCode(), DialogCancel);
    EXPECT_DOUBLE_EQ(set[0].Value, 4.0);
}

TEST_F(AdjustDialogModelTest, OkWithoutHostWritesTheSet) {
    ParameterSet set = OneParameter();
    // Cleared first, since building the set may have marked it; the check at the end then depends
    // on Ok.
    set.Modified = false;
    AdjustDialogModel m(set, ui, nullptr, "Adjust");
    m.SetCurrentText("2.5");
    EXPECT_TRUE(m.Ok());
    EXPECT_EQ(m.EndCode(), DialogOk);
    EXPECT_DOUBLE_EQ(set[0].Value, 2.5);
    EXPECT_TRUE(set.Modified);
}

// At this level Ok asks before it finishes. A Cancel there writes nothing and leaves the model
// usable with the typed text intact, so a second Ok, with no refusal waiting, stores the 2.
TEST_F(AdjustDialogModelTest, ConfirmationRefusedKeepsTheDialogOpen) {
    Settings().ConfirmationLevel = 0;
    ParameterSet set = OneParameter();
    AdjustDialogModel m(set, ui, nullptr, "Adjust");
    m.SetCurrentText("2");
    ui.answers.push_back(Answer::Cancel);
    EXPECT_FALSE(m.Ok());
    EXPECT_FALSE(m.Ended());
    EXPECT_DOUBLE_EQ(set[0].Value, 1.0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.rfind("You are about to finish adjusting.", 0), 0u);
    EXPECT_TRUE(m.Ok());
    EXPECT_DOUBLE_EQ(set[0].Value, 2.0);
}

// The link must move twice. During editing it has to point into the working copy, or B would
// follow the unedited A and stay at 1 instead of 6 / 3 = 2. After Ok it has to point at the
// caller's set, because the copy goes away with the model.
TEST_F(AdjustDialogModelTest, LinkInsideTheSetPointsBackAtTheSetAfterOk) {
    ParameterSet set(2, "Two");
    set.DefineParameter(0, {.Name = "A", .Value = 3, .Low = 0, .High = 10, .Step = 1, .DiffBase = 0.1,
                            .Width = 8, .Precision = 2});
    set.DefineParameter(1, {.Name = "B", .Value = 1, .Low = 0, .High = 10, .Step = 1, .DiffBase = 0.1,
                            .Width = 8, .Precision = 2});
    set[1].SetLink(&set, 0, LinkMultiply, &set);  // B = |A| * (1/3)
    AdjustDialogModel m(set, ui, nullptr, "Adjust");
    m.SetCurrentText("6");
    m.EnterCurrent();
    EXPECT_NEAR(m.Working()[1].EffectiveValue(), 2.0, 1e-12);  // follows A inside the copy
    EXPECT_TRUE(m.Ok());
    EXPECT_EQ(set[1].Master, &set);
    EXPECT_NEAR(set[1].EffectiveValue(), 2.0, 1e-12);
}

TEST_F(AdjustDialogModelTest, UnlinkedValueBoxStoresTheOperand) {
    ParameterSet master(1, "M");
    master.DefineParameter(0, {.Name = "E", .Value = 100, .Low = 0, .High = 1000, .Step = 1, .DiffBase = 0.1,
                               .Width = 8, .Precision = 2});
    ParameterSet set = OneParameter(5.0);
    set[0].SetLink(&master, 0, LinkAdd, &set);
    // Leaves the record linked but not fixed, the state in which the box for the unlinked value is
    // expected to be enabled.
    set[0].Flags &= ~FixedValue;
    AdjustDialogModel m(set, ui, nullptr, "Adjust");
    EXPECT_TRUE(m.Display().unlinkedEnabled);
    // Linking keeps the shown 5, so the stored operand is 5 - 100 = -95. Typing -97 into this box
    // sets the operand directly, and the value shown becomes 100 - 97 = 3.
    EXPECT_EQ(m.Display().unlinkedText, "-9.5E1");
    m.SetUnlinkedText("-97");
    m.EnterUnlinked();
    EXPECT_DOUBLE_EQ(m.Working()[0].Value, -97.0);
    EXPECT_EQ(m.Display().currentText, "3.00");
}

// The link is made from the other set, yet the model of the master has to show it: the dependent
// is counted although the record itself has no master.
TEST_F(AdjustDialogModelTest, MasterIsShownAsSuch) {
    ParameterSet set = OneParameter();
    ParameterSet slave = OneParameter();
    slave[0].SetLink(&set, 0, LinkReplace, &slave);
    AdjustDialogModel m(set, ui, nullptr, "Adjust");
    EXPECT_EQ(m.Display().partner, "Is Master");
    EXPECT_EQ(m.Display().dependents, 1);
}

}  // namespace
}  // namespace kiv
