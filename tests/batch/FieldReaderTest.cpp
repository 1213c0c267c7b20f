/*
 * Checks how the processor turns the fields of a batch line into numbers and texts. Lines are
 * pushed straight from memory, with no file and no menu command, and the read functions are called
 * as a command handler would call them. A bad number aborts the batch, so Executing afterwards
 * tells whether the field was accepted.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "../support/FakeUi.h"
#include "BatchTestSupport.h"

namespace kiv {
namespace {

class FieldReaders : public ::testing::Test {
protected:
    test::TempDir dir;
    BatchProcessor batch{dir.Path()};
    test::FakeUi ui;
    void SetUp() override { batch.SetUi(&ui); }
};

// A number is read as far as it goes, and leftover characters abort: "12 " gives 12 and "1e" gives
// 1, but both end the batch. Leading spaces are skipped, and an empty field is 0 without an abort,
// unlike one of spaces.
TEST_F(FieldReaders, Real) {
    struct Case {
        const char* field;
        double value;
        bool aborts;
    };
    const Case cases[] = {
        {"12", 12, false},      {" 12", 12, false},     {"12 ", 12, true},
        {"", 0, false},         {"-1.5e3", -1500, false}, {"+.5", 0.5, false},
        {"abc", 0, true},       {"1e", 1, true},        {"nan", 0, true},
        {"0x10", 0, true},      {"   ", 0, true},       {"3.25E-2", 0.0325, false},
        // A number too large for a double reads as inf: the command refuses it.
        {"1e999", HUGE_VAL, false}, {"-1e999", -HUGE_VAL, false}, {"1e-999", 0, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(batch.PushInput("fields", {c.field}));
        EXPECT_DOUBLE_EQ(batch.ReadReal(), c.value) << "'" << c.field << "'";
        EXPECT_EQ(batch.Executing(), !c.aborts) << "'" << c.field << "'";
        // Ends the level that an accepted field leaves open, so that the next case starts from
        // none.
        batch.Abort(kAbortStopped);
    }
}

// "1f" stops after the 1, while "1f x" gives 31: an x later in the field is enough for
// hexadecimal, though the rest still aborts. Out-of-range numbers give the nearest int and abort,
// so "0xffffffff" does not turn into -1.
TEST_F(FieldReaders, Integer) {
    struct Case {
        const char* field;
        int value;
        bool aborts;
    };
    const Case cases[] = {
        {"0x1f", 31, false}, {"31", 31, false},   {"1f", 1, true},     {"", 0, false},
        {" 7", 7, false},    {"0X1F", 31, false}, {"-12", -12, false}, {"x", 0, true},
        {"1F", 1, true},     {"12 ", 12, true},   {"1f x", 31, true},
        // Wider than the field: refused, not cut to fit.
        {"99999999999", INT_MAX, true}, {"-99999999999", INT_MIN, true}, {"0xffffffff", INT_MAX, true},
        {"0x7fffffff", INT_MAX, false}, {"-2147483648", INT_MIN, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(batch.PushInput("fields", {c.field}));
        EXPECT_EQ(batch.ReadInt(), c.value) << "'" << c.field << "'";
        EXPECT_EQ(batch.Executing(), !c.aborts) << "'" << c.field << "'";
        batch.Abort(kAbortStopped);
    }
}

// The bad field is in the inner input, but the abort closes the outer one too. The status quotes
// the text from the point where reading stopped.
TEST_F(FieldReaders, BadNumberAbortsWithStatus) {
    test::FakeFrame main(batch, MainFrameMenuBar());
    batch.SetMainFrame(&main);
    ASSERT_TRUE(batch.PushInput("outer", {"x"}));
    ASSERT_TRUE(batch.PushInput("inner", {"12 |rest"}));
    batch.ReadReal();
    EXPECT_EQ(batch.Level(), 0);
    EXPECT_EQ(main.status[0], "Batch processing aborted ");
    EXPECT_EQ(main.status[1], "Bad number format before ' |rest' (answer 1 must be a decimal number)");
    ASSERT_FALSE(batch.Problems().empty());
}

// Two bars in a row hold an empty field, whereas nothing after the last bar means that the answer
// is on the next line.
TEST_F(FieldReaders, TextFieldsAreTakenAsTheyAreAndSpillToTheNextLine) {
    ASSERT_TRUE(batch.PushInput("fields", {"a| b |", "c||d"}));
    EXPECT_EQ(batch.ReadText(), "a");
    EXPECT_EQ(batch.ReadText(), " b ");
    EXPECT_EQ(batch.ReadText(), "c");  // the empty rest after the last '|' moves on
    EXPECT_EQ(batch.ReadText(), "");
    EXPECT_EQ(batch.ReadText(), "d");
    EXPECT_EQ(batch.ReadText(), "");  // end of file: empty, the level stays
    EXPECT_EQ(batch.Level(), 1);
}

}  // namespace
}  // namespace kiv
