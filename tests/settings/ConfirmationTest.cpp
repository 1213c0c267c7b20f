/*
 * Checks when a confirmation question reaches the user and how its message is worded, using a fake
 * UI that records the messages shown and hands back prepared answers. Confirm weighs the
 * importance passed in against the process-wide ConfirmationLevel, so its tests set or reset the
 * settings before calling it. Refuse follows the same message pattern but offers no Cancel.
 */
#include "settings/Confirmation.h"
#include "ui/Refuse.h"

#include <gtest/gtest.h>

#include "settings/EvaluationSettings.h"
#include "../support/FakeUi.h"

namespace kiv {
namespace {

struct Case {
    int level, importance;
    bool shown;
    const char* caption;
};

TEST(Confirm, AskedOnlyAtOrAboveTheLevel) {
    const Case cases[] = {
        {0, 0, true, "Please confirm:Beginner"}, {0, 1, true, "Please confirm:Beginner"},
        {1, 0, false, ""},                       {1, 1, true, "Please confirm:Medium"},
        {2, 0, false, ""},                       {2, 1, false, ""},
    };
    for (const Case& c : cases) {
        Settings().ConfirmationLevel = c.level;
        test::FakeUi ui;
        // A question that is not shown still counts as agreed: level 1 with importance 0 records
        // no message and returns Ok.
        EXPECT_EQ(Confirm(ui, c.importance, "About exiting KIV"), Answer::Ok);
        ASSERT_EQ(ui.messages.size(), c.shown ? 1u : 0u) << c.level << "/" << c.importance;
        if (c.shown) {
            EXPECT_EQ(ui.messages[0].caption, c.caption);
            EXPECT_EQ(ui.messages[0].text, "About exiting KIV\nPress OK to continue");
            EXPECT_EQ(ui.messages[0].icon, Icon::Exclamation);
            EXPECT_TRUE(ui.messages[0].withCancel);
        }
    }
    // The settings outlive the test, and the loop leaves level 2 behind.
    ResetSettings();
}

TEST(Confirm, CancelAbandons) {
    // The start-up level 1 lets importance 1 through; at level 2 the prepared Cancel would not be
    // asked for.
    ResetSettings();
    test::FakeUi ui;
    ui.answers = {Answer::Cancel};
    EXPECT_EQ(Confirm(ui, 1, "Replace old file?"), Answer::Cancel);
}

TEST(Confirm, RefusalPattern) {
    test::FakeUi ui;
    Refuse(ui, "Cannot remove root component");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Cannot remove root component");
    EXPECT_EQ(ui.messages[0].text, "Press OK to continue");
    EXPECT_EQ(ui.messages[0].icon, Icon::Error);
    EXPECT_FALSE(ui.messages[0].withCancel);
}

}  // namespace
}  // namespace kiv
