/*
 * Steps a headless host three times and expects three counted frames.
 */
#include <gtest/gtest.h>
#include "platform/host/Host.h"
TEST(Smoke, HostRuns) { sky::HeadlessHost h; h.step(3); EXPECT_EQ(h.runtime().clock().frameCount, 3); }
