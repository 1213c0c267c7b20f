/*
 * Exercises numeric parameters and the links between them: clamping, printed fields, and a slave
 * value that follows a master. A link touches both ends: the slave keeps a pointer to the master's
 * set and an operand in Value, while the master counts its slaves and its set lists the dependent
 * sets. The link tests therefore look at both sides after linking, relinking, unlinking and
 * destruction. They start from one layout of sets, with slave 0 at 12 against 10 and slave 1 at 8
 * against 4, so operands can be worked out by hand.
 */
#include "params/Parameters.h"

#include <gtest/gtest.h>

#include <memory>


namespace kiv {
namespace {

TEST(Parameter, NewRecordPrintsItsDefaults) {
    Parameter p;
    // The value and its limits print with the default precision of 2 decimals, while the step and
    // difference base drop trailing zeros and turn to an exponent for fractions, so 0.1 reads
    // 1E-1.
    const struct {
        int field;
        const char* text;
    } cases[] = {
        {FieldLowLimit, "-100.00"}, {FieldValue, "0.00"}, {FieldHighLimit, "100.00"},
        {FieldStep, "1"},           {FieldDiffBase, "1E-1"}, {FieldWidth, "8"},
        {FieldPrecision, "2"},
    };
    for (const auto& c : cases) EXPECT_EQ(p.GetFieldText(c.field), c.text) << c.field;
    EXPECT_EQ(p.Name, "Default");
}

TEST(Parameters, DefineParameterOrdersLimitsAndFillsSteps) {
    // Row 1 gives the limits as 5 and 1: they are swapped to 1..5 first, and then 9 is clamped to
    // 5. Row 2 has no step, so it becomes 1% of the magnitude of -3, which is 0.03, and the
    // difference base a tenth of that. Row 4 replaces just the negative difference base, by a
    // tenth of the step 2.
    const struct {
        double value, low, high, step, diffBase;
        double wantValue, wantLow, wantHigh, wantStep, wantDiffBase;
    } cases[] = {
        {9, 5, 1, 0.5, 0.05, 5, 1, 5, 0.5, 0.05},
        {-3, -10, 10, 0, 0, -3, -10, 10, 0.03, 0.003},
        {-20, -10, 10, 1, 0.1, -10, -10, 10, 1, 0.1},
        {4, -10, 10, 2, -1, 4, -10, 10, 2, 0.2},
    };
    for (const auto& c : cases) {
        ParameterSet set(1, "s");
        set.DefineParameter(0, {.Name = "x", .Value = c.value, .Low = c.low, .High = c.high, .Step = c.step,
                                .DiffBase = c.diffBase, .Width = 8, .Precision = 2});
        EXPECT_DOUBLE_EQ(set[0].Value, c.wantValue);
        // Values such as 0.03 have no exact binary form, so both sides are compared as floats with
        // a small tolerance.
        EXPECT_FLOAT_EQ(set[0].LowLimit, float(c.wantLow));
        EXPECT_FLOAT_EQ(set[0].HighLimit, float(c.wantHigh));
        EXPECT_FLOAT_EQ(set[0].Step, float(c.wantStep));
        EXPECT_FLOAT_EQ(set[0].DiffBase, float(c.wantDiffBase));
    }
}

TEST(Parameter, SetValueClampsAndReportsChange) {
    Parameter p;
    p.LowLimit = 0;
    p.HighLimit = 5;
    p.Value = 1;
    // The result tells whether the stored value changed, not whether the request was met: 7 is cut
    // to 5, which differs from 1. Asking for 5 afterwards changes nothing and gives false.
    EXPECT_TRUE(p.SetValue(7));
    EXPECT_DOUBLE_EQ(p.Value, 5);
    EXPECT_FALSE(p.SetValue(5));
    EXPECT_TRUE(p.SetValue(7, /*noClamp=*/true));
    EXPECT_DOUBLE_EQ(p.Value, 7);
    p.Value = 0;
    p.LowLimit = -1;
    EXPECT_FALSE(p.SetValue(0));  // two zeros are unchanged
}

// Kept apart from the gtest fixture so that a table-driven test can build a fresh pair for each
// row.
struct LinkSets {
    LinkSets() {
      master.DefineParameter(0, {.Name = "Position", .Value = 10, .Low = -100, .High = 100, .Step = 1,
                                 .DiffBase = 0.1, .Width = 8, .Precision = 2});
      master.DefineParameter(1, {.Name = "Height", .Value = 4, .Low = -100, .High = 100, .Step = 1,
                                 .DiffBase = 0.1, .Width = 8, .Precision = 2});
      slave.DefineParameter(0, {.Name = "Position", .Value = 12, .Low = -100, .High = 100, .Step = 1,
                                .DiffBase = 0.1, .Width = 8, .Precision = 2});
      slave.DefineParameter(1, {.Name = "Height", .Value = 8, .Low = -100, .High = 100, .Step = 1,
                                .DiffBase = 0.1, .Width = 8, .Precision = 2});
    }
    // Declared before slave and so destroyed after it: a slave still linked when a test ends
    // releases its master while that set is alive.
    ParameterSet master{2, "Peak A"};
    ParameterSet slave{2, "Peak B"};
};

struct LinkFixture : ::testing::Test, LinkSets {};

TEST_F(LinkFixture, EachModeFollowsAMasterChange) {
    const struct {
        int mode;
        int masterIndex;
        double newMaster;
        double storedAfterLink, shownAfterLink, shownAfterChange;
        char mark;
    } cases[] = {
        {LinkReplace, 0, 11, 10, 10, 11, '='},
        {LinkAdd, 0, 11, 2, 12, 13, '+'},
        {LinkMultiply, 1, 5, 3, 12, 15, '*'},   // slave 0 shows 12 = 3 * 4
        {LinkMultiply, 1, -5, 3, 12, 15, '*'},  // magnitude of the master
    };
    for (const auto& c : cases) {
        // A new pair per row, because the link and the changed master of one row would otherwise
        // be the starting state of the next.
        LinkSets f;
        ASSERT_TRUE(f.slave[0].SetLink(&f.master, c.masterIndex, c.mode, &f.slave));
        // Linking turns Value into the operand that keeps the shown 12: 12 - 10 = 2 for adding, 12
        // / 4 = 3 for multiplying. Replacing has no operand and takes over the master's 10.
        EXPECT_DOUBLE_EQ(f.slave[0].Value, c.storedAfterLink) << c.mode;
        EXPECT_DOUBLE_EQ(f.slave[0].EffectiveValue(), c.shownAfterLink) << c.mode;
        EXPECT_TRUE(f.slave[0].IsFixed());
        EXPECT_EQ(f.slave[0].LinkMark(), c.mark);
        // Nothing is called on the slave after this, so EffectiveValue has to combine the operand
        // with the master's current value when it is read: 11 + 2 = 13, or 3 * 5 = 15.
        f.master[c.masterIndex].SetValue(c.newMaster);
        EXPECT_DOUBLE_EQ(f.slave[0].EffectiveValue(), c.shownAfterChange) << c.mode;
        EXPECT_DOUBLE_EQ(f.slave[0].EffectiveValue(/*raw=*/true), c.storedAfterLink);
    }
}

TEST_F(LinkFixture, SetValueOfALinkedParameterStoresTheOperand) {
    slave[0].SetLink(&master, 0, LinkAdd, &slave);
    // The argument is the value to show, not the operand: 15 over a master of 10 stores 5, and
    // below 20 over a master of 4 stores 5 as well.
    slave[0].SetValue(15);
    EXPECT_DOUBLE_EQ(slave[0].Value, 5);
    slave[1].SetLink(&master, 1, LinkMultiply, &slave);
    slave[1].SetValue(20);
    EXPECT_DOUBLE_EQ(slave[1].Value, 5);
}

TEST_F(LinkFixture, MultiplyByAZeroMasterStoresZero) {
    // Must come before SetLink, which works out the operand at once; here that would be 8 / 0, and
    // 0 is stored instead.
    master[1].Value = 0;
    slave[1].SetLink(&master, 1, LinkMultiply, &slave);
    EXPECT_DOUBLE_EQ(slave[1].Value, 0);
}

TEST_F(LinkFixture, BookkeepingOfMastersAndDependents) {
    ParameterSet other(1, "Peak C");
    other.DefineParameter(0, {.Name = "Position", .Value = 3, .Low = -100, .High = 100, .Step = 1,
                              .DiffBase = 0.1, .Width = 8, .Precision = 2});

    ASSERT_TRUE(slave[0].SetLink(&master, 0, LinkReplace, &slave));
    EXPECT_EQ(master[0].SlaveCount, 1);
    EXPECT_TRUE(master.IsMaster());
    EXPECT_EQ(master.Dependents, std::vector<ParameterSet*>{&slave});
    EXPECT_EQ(slave[0].LinkText(), "(=) linked to Peak A's Position");

    // Relinking releases the first master.
    ASSERT_TRUE(slave[0].SetLink(&other, 0, LinkAdd, &slave));
    EXPECT_EQ(master[0].SlaveCount, 0);
    EXPECT_FALSE(master.IsMaster());
    EXPECT_TRUE(master.Dependents.empty());
    EXPECT_EQ(other[0].SlaveCount, 1);
    // The operand comes from the 10 held under the first link, not from the original 12: 10 - 3 =
    // 7 is stored and 3 + 7 is shown.
    EXPECT_DOUBLE_EQ(slave[0].EffectiveValue(), 10);

    // A link inside one set is not listed as a dependent.
    ASSERT_TRUE(slave[1].SetLink(&slave, 0, LinkReplace, &slave));
    EXPECT_TRUE(slave.Dependents.empty());
    // The count still rises within one set, so slave[0] is now a slave of Peak C and a master of
    // slave[1] at once.
    EXPECT_EQ(slave[0].SlaveCount, 1);

    // Unlinking keeps what the parameter showed, still fixed.
    ASSERT_TRUE(slave[0].SetLink(nullptr, 0, LinkNone, &slave));
    EXPECT_EQ(slave[0].Master, nullptr);
    EXPECT_DOUBLE_EQ(slave[0].Value, 10);
    EXPECT_TRUE(slave[0].IsFixed());
    EXPECT_EQ(slave[0].LinkText(), "");
    EXPECT_EQ(other[0].SlaveCount, 0);
    EXPECT_TRUE(other.Dependents.empty());
}

TEST_F(LinkFixture, NoLinkOnAnUnlinkedParameterStillFixesIt) {
    ASSERT_TRUE(slave[0].SetLink(nullptr, 0, LinkNone, &slave));
    EXPECT_TRUE(slave[0].IsFixed());
    EXPECT_DOUBLE_EQ(slave[0].Value, 12);
}

TEST_F(LinkFixture, RefusesAnIndexOutsideTheMaster) {
    // The master has two parameters, so 2 is the first index past its end. A refused link must
    // leave the slave's value and fixed state and the master's list as they were.
    EXPECT_FALSE(slave[0].SetLink(&master, 2, LinkReplace, &slave));
    EXPECT_FALSE(slave[0].SetLink(&master, -1, LinkReplace, &slave));
    EXPECT_EQ(slave[0].Master, nullptr);
    EXPECT_FALSE(slave[0].IsFixed());
    EXPECT_DOUBLE_EQ(slave[0].Value, 12);
    EXPECT_TRUE(master.Dependents.empty());
}

TEST_F(LinkFixture, DestroyingASlaveReleasesItsMaster) {
    auto doomed = std::make_unique<ParameterSet>(1, "Peak D");
    (*doomed)[0].SetLink(&master, 0, LinkAdd, doomed.get());
    slave[0].SetLink(&master, 0, LinkReplace, &slave);
    // The count belongs to the parameter and Dependents to the set, so destroying one of two
    // slaves must lower the first by one and remove just its own entry from the second.
    EXPECT_EQ(master[0].SlaveCount, 2);
    doomed.reset();
    EXPECT_EQ(master[0].SlaveCount, 1);
    EXPECT_EQ(master.Dependents, std::vector<ParameterSet*>{&slave});
}

TEST_F(LinkFixture, DestroyingAMasterUnlinksItsSlavesKeepingTheirValues) {
    auto doomed = std::make_unique<ParameterSet>(1, "Peak D");
    doomed->DefineParameter(0, {.Name = "Position", .Value = 7, .Low = -100, .High = 100, .Step = 1,
                                .DiffBase = 0.1, .Width = 8, .Precision = 2});
    slave[0].SetLink(doomed.get(), 0, LinkAdd, &slave);  // shows 12, stores 5
    doomed->Attachments.push_back(&master);              // attached to master
    // An attachment is entered on both sides by hand here; destroying the attached set has to
    // remove its entry from master.Dependents, or a dangling pointer would stay there.
    master.Dependents.push_back(doomed.get());
    doomed.reset();
    EXPECT_EQ(slave[0].Master, nullptr);
    // The stored operand was 5, so the shown 7 + 5 has to be written back while the dying set's
    // parameter can still be read.
    EXPECT_DOUBLE_EQ(slave[0].Value, 12);
    EXPECT_TRUE(master.Dependents.empty());
}

TEST_F(LinkFixture, ACopyTakesNoPartInTheBookkeeping) {
    slave[0].SetLink(&master, 0, LinkAdd, &slave);
    {
        // The copy keeps the Master pointer and so still shows 10 + 2, but it was never counted.
        // The inner block ends its life before the checks: if its destructor released the link,
        // SlaveCount would drop to 0 although slave is still linked.
        ParameterSet copy(slave);
        EXPECT_EQ(copy.Label, "Peak B");
        EXPECT_EQ(copy[0].Master, &master);
        EXPECT_DOUBLE_EQ(copy[0].EffectiveValue(), 12);
    }
    EXPECT_EQ(master[0].SlaveCount, 1);
    EXPECT_EQ(master.Dependents, std::vector<ParameterSet*>{&slave});
}

TEST(Parameters, EmptySetCountsNothing) {
    ParameterSet set;
    // Starting from -1 shows that both results are written even for a set without parameters.
    int total = -1, active = -1;
    set.CountParameters(total, active);
    EXPECT_EQ(total, 0);
    EXPECT_EQ(active, 0);
    EXPECT_FALSE(set.IsMaster());
}

TEST(Parameter, FieldTextsFollowWidthPrecisionAndIntegerFlag) {
    Parameter p;
    p.Value = 1234.5678;
    p.Precision = 3;
    p.Width = 0;  // 0 prints as 8
    p.Step = 0.25f;
    EXPECT_EQ(p.GetFieldText(FieldValue), "1234.568");
    EXPECT_EQ(p.GetFieldText(FieldStep), "2.5E-1");
    // The integer flag overrides the precision of 3, and the value is rounded rather than cut:
    // 1234.5678 becomes 1235.
    p.Flags = IsInteger;
    EXPECT_EQ(p.GetFieldText(FieldValue), "1235");
}

}  // namespace
}  // namespace kiv
