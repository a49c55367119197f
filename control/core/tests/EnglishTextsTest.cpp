// The English text table: known keys give their text, unknown keys show themselves.
#include "control/core/EnglishTexts.h"

#include <gtest/gtest.h>

TEST(EnglishTexts, KnownKeysGiveTheirTextAndUnknownKeysThemselves) {
    EXPECT_EQ(EnglishText("control.caption"), "Viewer");
    EXPECT_EQ(EnglishText("no.such.key"), "no.such.key");
}
