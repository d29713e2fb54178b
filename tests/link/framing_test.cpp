#include <gtest/gtest.h>

#include "link/framing.h"

TEST(Framing, Placeholder) { EXPECT_EQ(PollMessage(), "\r\nLCD\r"); }
