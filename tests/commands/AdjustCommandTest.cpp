#include "commands/model/AdjustCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/Answers.h"
#include "params/Parameters.h"

namespace kiv {
namespace {

// The fields as a batch line gives them, read as the command reads them.
std::optional<AdjustArgs> ParseLine(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (std::size_t bar; (bar = line.find('|', at)) != std::string::npos; at = bar + 1)
        fields.push_back(line.substr(at, bar - at));
    fields.push_back(line.substr(at));
    Answers answers(fields);
    return AdjustArgs::Parse(answers);
}

// The answers keep every digit (not the display precision) and a linked
// record's stored operand, so that reading them back gives the same record.
TEST(AdjustCommand, FieldsReadBackToTheSameRecord) {
    ParameterSet master(1, "m"), set(3, "s");
    master.DefineParameter(0, {.Name = "Area", .Value = 4679.5, .Low = 0, .High = 1e6, .Step = 1,
                               .DiffBase = 0.1, .Width = 8, .Precision = 1});
    set.DefineParameter(0, {.Name = "Energy", .Value = 284.123456789, .Low = 280, .High = 290, .Step = 0.1,
                            .DiffBase = 0.01, .Width = 8, .Precision = 2, .Flags = FixedValue});
    set.DefineParameter(1, {.Name = "Count", .Value = 3, .Low = 0, .High = 10, .Step = 1, .DiffBase = 0.1,
                            .Width = 8, .Precision = 0, .Flags = IsInteger});
    set.DefineParameter(2, {.Name = "Area", .Value = 5000, .Low = 0, .High = 1e6, .Step = 1, .DiffBase = 0.1,
                            .Width = 8, .Precision = 1});
    ASSERT_TRUE(set[2].SetLink(&master, 0, LinkAdd, &set));
    EXPECT_EQ(AdjustArgs::Of(set, 0).ToFields(),
              (std::vector<std::string>{"0", "2", "280", "284.123456789", "290", "0.1", "0.01", "8", "2"}));
    EXPECT_EQ(AdjustArgs::Of(set, 1).ToFields()[3], "3");
    EXPECT_EQ(AdjustArgs::Of(set, 2).ToFields()[3], "320.5");  // the operand, not the 5000 shown
    for (int i = 0; i < set.Count(); ++i) {
        const Parameter before = set[i];
        Answers answers(AdjustArgs::Of(set, i).ToFields());
        const std::optional<AdjustArgs> args = AdjustArgs::Parse(answers);
        ASSERT_TRUE(args);
        ASSERT_TRUE(args->Validate(set).ok());
        args->ApplyTo(set[args->Index]);
        EXPECT_EQ(set[i].Value, before.Value) << i;
        EXPECT_EQ(set[i].LowLimit, before.LowLimit) << i;
        EXPECT_EQ(set[i].HighLimit, before.HighLimit) << i;
        EXPECT_EQ(set[i].Step, before.Step) << i;
        EXPECT_EQ(set[i].DiffBase, before.DiffBase) << i;
        EXPECT_EQ(set[i].Flags, before.Flags) << i;
    }
    EXPECT_DOUBLE_EQ(set.ParameterValue(2), 5000);
}

TEST(AdjustCommand, OrdersLimitsAndFillsZeroSteps) {
    const struct {
        const char* line;
        double low, value, high, step, diffBase;
        int flags, width, precision;
    } cases[] = {
        {"0|2|-10|-3|10|0|0|7|3", -10, -3, 10, -0.015, -0.003, 2, 7, 3},
        {"0|0|10|30|-10|0.5|0.05|8|2", -10, 10, 10, 0.5, 0.05, 0, 8, 2},
        {"0|0x82|1|0|5|1|0|8|0", 1, 1, 5, 1, 0.001, 0x82, 8, 0},
    };
    for (const auto& c : cases) {
        const std::optional<AdjustArgs> args = ParseLine(c.line);
        ASSERT_TRUE(args) << c.line;
        Parameter p;
        p.Name = "Keep";
        args->ApplyTo(p);
        EXPECT_EQ(p.Name, "Keep");
        EXPECT_EQ(p.Flags, c.flags) << c.line;
        EXPECT_FLOAT_EQ(p.LowLimit, float(c.low)) << c.line;
        EXPECT_DOUBLE_EQ(p.Value, c.value) << c.line;
        EXPECT_FLOAT_EQ(p.HighLimit, float(c.high)) << c.line;
        EXPECT_FLOAT_EQ(p.Step, float(c.step)) << c.line;
        EXPECT_FLOAT_EQ(p.DiffBase, float(c.diffBase)) << c.line;
        EXPECT_EQ(p.Width, c.width);
        EXPECT_EQ(p.Precision, c.precision);
    }
}

// One check for every source of the answers: what a record cannot keep is
// refused whole, with what is wrong.
TEST(AdjustCommand, RefusesWhatTheRecordCannotKeep) {
    ParameterSet set(2, "s");
    const struct {
        const char* line;
        const char* problem;
    } cases[] = {
        {"2|0|0|1|2|0|0|8|3", "No parameter #2 in this component"},
        {"-1|0|0|1|2|0|0|8|3", "No parameter #-1 in this component"},
        {"0|0|0|1e39|2|0|0|8|3", "Parameter values must be finite numbers"},
        {"0|0|0|1|2|0|1e300|8|3", "Parameter values must be finite numbers"},
        {"0|0x10000|0|1|2|0|0|8|3", "Parameter flags must be from 0 to 0xffff"},
        {"0|0|0|1|2|0|0|65|3", "Parameter width must be from 0 to 64"},
        {"0|0|0|1|2|0|0|8|-2", "Parameter precision must be from -1 to 30"},
        {"1|0|0|1|2|0|0|64|30", ""},
    };
    for (const auto& c : cases) {
        const std::optional<AdjustArgs> args = ParseLine(c.line);
        ASSERT_TRUE(args) << c.line;
        EXPECT_EQ(args->Validate(set).error(), c.problem) << c.line;
    }
    EXPECT_FALSE(ParseLine("0|0|0|1x|2|0|0|8|3"));
    EXPECT_FALSE(ParseLine("0|0|0|1|2|0|0|8|3.5"));
}

// A number typed into the window's table or the dialog changes that field
// alone: the others keep every digit, whatever the display shows.
TEST(AdjustCommand, AnEditKeepsTheOtherFieldsWhole) {
    ParameterSet set(1, "s");
    set.DefineParameter(0, {.Name = "Energy", .Value = 284.123456789, .Low = 280.0625, .High = 290.03125,
                            .Step = 0.0123, .DiffBase = 0.00123, .Width = 8, .Precision = 1});
    std::vector<std::string> refusals;
    std::optional<AdjustArgs> args = EditedArgs(set, 0, FieldValue, 285.5, refusals);
    ASSERT_TRUE(args);
    EXPECT_TRUE(refusals.empty());
    AdjustArgs expected = AdjustArgs::Of(set, 0);
    expected.Value = 285.5;
    EXPECT_EQ(args->ToFields(), expected.ToFields());

    // The dialog's rules and messages: the low limit not above the value.
    args = EditedArgs(set, 0, FieldLowLimit, 300, refusals);
    EXPECT_FALSE(args);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].rfind("Value should be lower than ", 0), 0u) << refusals[0];
    // Both refusals of a DiffBase not above 0, in the dialog's order.
    args = EditedArgs(set, 0, FieldDiffBase, 0, refusals);
    EXPECT_FALSE(args);
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_EQ(refusals[0], "dBase Value should be >0");
    EXPECT_EQ(set[0].DiffBase, 0.00123f);

    EXPECT_EQ(FixedArgs(set, 0, true).Flags, FixedValue);
    EXPECT_EQ(FixedArgs(set, 0, false).Flags, 0);
}

// A linked record shows its master's value through the link: the value
// typed in is the one shown, stored as the link's operand.
TEST(AdjustCommand, AnEditOfALinkedValueStoresTheOperand) {
    ParameterSet master(1, "m"), set(1, "s");
    master.DefineParameter(0, {.Name = "Energy", .Value = 100, .Low = 0, .High = 1000});
    set.DefineParameter(0, {.Name = "Energy", .Value = 105, .Low = 0, .High = 1000});
    ASSERT_TRUE(set[0].SetLink(&master, 0, LinkAdd, &set));
    std::vector<std::string> refusals;
    const std::optional<AdjustArgs> args = EditedArgs(set, 0, FieldValue, 107, refusals);
    ASSERT_TRUE(args);
    EXPECT_DOUBLE_EQ(args->Value, 7);
    EXPECT_DOUBLE_EQ(set.ParameterValue(0), 105);  // the set itself is untouched
}

}  // namespace
}  // namespace kiv
