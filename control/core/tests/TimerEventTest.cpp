// Timer events: the 55 ms floor, starting twice, copies, failures, the map, and QTimer ticks.
#include "control/core/TimerEvent.h"
#include "control/core/tests/ManualTimerService.h"
#include "control/core/tests/TestApplication.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <vector>

using controltest::ManualTimers;

namespace {

// Tests CTimerEvent by deriving a class that stores the time of each tick, so a test can compare
// whole tick sequences. All but the last test run on ManualTimers, whose clock moves only in
// Advance; the last uses real QTimers and the event loop. Start returns 0 on failure, 1 when the
// event is already active and otherwise the new timer's id, and Stop must come before an event can
// start again.
class Ticks : public CTimerEvent {
public:
    void OnTimer(uint32_t timeMs) override { times.push_back(timeMs); }
    std::vector<uint32_t> times;
};

TEST(TimerEvent, ShortPeriodsRunAtTheFloor)
{
    ManualTimers timers;
    struct Case {
        unsigned asked, period;
    };
    for (const Case c : {Case{0, 55}, Case{10, 55}, Case{54, 55}, Case{55, 55}, Case{100, 100}}) {
        Ticks event;
        EXPECT_NE(event.Start(c.asked), 0u);
        EXPECT_EQ(event.GetPeriod(), c.period) << c.asked;
        // The service must hold the raised period too, not just the event that reports it.
        EXPECT_EQ(timers->GetPeriod(event.GetTimerId()), c.period);
    }
    Ticks event;
    event.Start(10);
    // At the floor of 55 the ticks fall at 55, 110, 165 and 220; the next would be at 275, past
    // the 230 advanced.
    timers->Advance(230);
    EXPECT_EQ(event.times, (std::vector<uint32_t>{55, 110, 165, 220}));
}

TEST(TimerEvent, StartingAnActiveEventKeepsItsPeriod)
{
    ManualTimers timers;
    Ticks event;
    const uint32_t id = event.Start(200);
    // The 1 means already active; the request for 60 is dropped and the running timer stays.
    EXPECT_EQ(event.Start(60), 1u);
    EXPECT_EQ(event.GetPeriod(), 200u);
    EXPECT_EQ(event.GetTimerId(), id);
    event.Stop();
    EXPECT_FALSE(event.IsActive());
    EXPECT_EQ(event.GetTimerId(), 0u);
    EXPECT_EQ(timers->GetTimerCount(), 0u);
    timers->Advance(1000);
    EXPECT_TRUE(event.times.empty());
}

TEST(TimerEvent, AFailedTimerLeavesTheEventActiveWithoutATimer)
{
    ManualTimers timers;
    Ticks event;
    timers->failNext = true;
    EXPECT_EQ(event.Start(100), 0u);
    EXPECT_TRUE(event.IsActive());
    EXPECT_EQ(event.Start(100), 1u); // nothing until Stop
    EXPECT_EQ(event.GetTimerId(), 0u);
    event.Stop();
    EXPECT_NE(event.Start(100), 0u);
}

TEST(TimerEvent, EachEventGetsOnlyItsOwnTicksAndDestructionUnregisters)
{
    ManualTimers timers;
    Ticks a;
    auto b = std::make_unique<Ticks>();
    a.Start(100);
    b->Start(150);
    // Taken as a baseline because the map of registered timers belongs to the process, not to this
    // test.
    const std::size_t before = GetRegisteredTimerCount();
    timers->Advance(300);
    EXPECT_EQ(a.times, (std::vector<uint32_t>{100, 200, 300}));
    EXPECT_EQ(b->times, (std::vector<uint32_t>{150, 300}));
    // Read before the event is destroyed, to play a late tick for it below.
    const unsigned idOfB = b->GetTimerId();
    b.reset();
    EXPECT_EQ(GetRegisteredTimerCount(), before - 1);
    TimerProcedure(idOfB, 999); // a tick that was queued for the dead event
    TimerProcedure(0, 999);
    timers->Advance(100);
    // The ticks at 100, 200, 300 and 400; the two stray calls with 999 added none.
    EXPECT_EQ(a.times.size(), 4u);
}

TEST(TimerEvent, CopiesOfARunningEventRunOnTheirOwn)
{
    ManualTimers timers;
    Ticks source;
    source.Start(70);
    Ticks copy(source);
    EXPECT_TRUE(copy.IsActive());
    EXPECT_EQ(copy.GetPeriod(), 70u);
    // A copy registers a timer of its own, so stopping or destroying one leaves the other's timer
    // alone.
    EXPECT_NE(copy.GetTimerId(), source.GetTimerId());
    Ticks idle;
    Ticks idleCopy(idle);
    EXPECT_FALSE(idleCopy.IsActive());
    EXPECT_EQ(idleCopy.GetTimerId(), 0u);
}

TEST(TimerEvent, RegisteringNothingOrAZeroPeriodFails)
{
    ManualTimers timers;
    Ticks event;
    EXPECT_EQ(RegisterTimer(nullptr, 100), 0u);
    EXPECT_EQ(RegisterTimer(&event, 0), 0u);
    UnregisterTimer(0);
}

// The QTimer service ticks from the application's event loop.
TEST(TimerEvent, QtTimersTickFromTheEventLoop)
{
    controltest::TestApplication();
    Ticks event;
    ASSERT_NE(event.Start(0), 0u);
    QElapsedTimer clock;
    clock.start();
    // The limit of five seconds turns a timer that never ticks into a failed check instead of a
    // hang.
    while (event.times.size() < 3 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_GE(event.times.size(), 3u);
    // Three floors are 165 ms. The 10 ms of slack allow for the clock starting after the timer and
    // for QTimer's coarse timing.
    EXPECT_GE(clock.elapsed(), 3 * 55 - 10);
    event.Stop();
}

} // namespace
