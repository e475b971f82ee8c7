/*
 * Checks a timer registry keyed by client address: one registration per client, replaced by a new
 * start and removed by a stop. The first test only looks at the registry and needs no display; the
 * others pump events so that ticks really happen.
 */
#include <gtest/gtest.h>

#include "tests/toolkit/support/gui_testing.h"
#include "toolkit/timer.h"

namespace {

// Clients are any addresses.
int control_bar = 0;
int other_client = 0;

TEST(Timer, StartReplacesAndStopRemovesTheRegistration) {
    EXPECT_FALSE(tk::timer_running(&control_bar));
    EXPECT_EQ(tk::timer_period(&control_bar), 0);
    tk::timer_start(&control_bar, 100000, [] {});
    EXPECT_TRUE(tk::timer_running(&control_bar));
    EXPECT_EQ(tk::timer_period(&control_bar), 100000);
    tk::timer_start(&control_bar, 1000, [] {});
    EXPECT_EQ(tk::timer_period(&control_bar), 1000);
    EXPECT_FALSE(tk::timer_running(&other_client));
    tk::timer_stop(&control_bar);
    // A second stop finds no registration and must do no harm.
    tk::timer_stop(&control_bar);
    EXPECT_FALSE(tk::timer_running(&control_bar));
}

TEST(Timer, TicksRepeatAndAReplacedFunctionTicksNoMore) {
    TK_SKIP_WITHOUT_DISPLAY();
    int first = 0, second = 0;
    tk::timer_start(&control_bar, 5000, [&] { first++; });
    ASSERT_TRUE(tk::testing::pump_until([&] { return first >= 3; }));
    tk::timer_start(&control_bar, 5000, [&] { second++; });
    // Taken after the replacement, so one more tick of the old function would show as a
    // difference.
    int first_then = first;
    ASSERT_TRUE(tk::testing::pump_until([&] { return second >= 3; }));
    EXPECT_EQ(first, first_then);
    tk::timer_stop(&control_bar);
    int second_then = second;
    tk::testing::pump(0.05);
    EXPECT_EQ(second, second_then);
}

TEST(Timer, ATickMayStopOrRestartItsOwnTimer) {
    TK_SKIP_WITHOUT_DISPLAY();
    int ticks = 0;
    tk::timer_start(&control_bar, 2000, [&] {
        if (++ticks == 2) tk::timer_stop(&control_bar);
    });
    ASSERT_TRUE(tk::testing::pump_until([&] { return ticks >= 2; }));
    tk::testing::pump(0.05);
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(tk::timer_running(&control_bar));

    int restarts = 0;
    // The first function adds 1 and replaces itself, and each later tick adds 100. The sum reaches
    // 101, and a remainder of 1 proves that the first function ran just once.
    tk::timer_start(&control_bar, 2000, [&] {
        restarts++;
        tk::timer_start(&control_bar, 3000, [&] { restarts += 100; });
    });
    ASSERT_TRUE(tk::testing::pump_until([&] { return restarts >= 101; }));
    EXPECT_EQ(restarts % 100, 1);
    EXPECT_EQ(tk::timer_period(&control_bar), 3000);
    tk::timer_stop(&control_bar);
}

} // namespace
