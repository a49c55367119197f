// Periodic events without a window: CTimerEvent and its owner-bound form CTimerEventHandler,
// the process-wide map from timer id to event, and the 55 ms floor. Ticks come from a
// TimerService: QTimer in a running program, a manual clock in tests.
#pragma once

#include <cstdint>
#include <memory>

// Every period is at least this long.
inline constexpr unsigned kMinimumTimerPeriod = 55;

// Where periodic ticks come from. A tick for id calls TimerProcedure(id, time).
class TimerService {
public:
    virtual ~TimerService() = default;
    // A new timer of that period; its id (never 0), or 0 when none could be set.
    virtual unsigned SetTimer(unsigned periodMs) = 0;
    virtual void KillTimer(unsigned id) = 0;
};

// The service of the process; QTimer-based unless one was installed.
TimerService& GetTimerService();
// Installs a service (null for the QTimer one) and answers the previous one, if installed.
// Timers set through the previous service must be gone first.
std::unique_ptr<TimerService> InstallTimerService(std::unique_ptr<TimerService> service);

class CTimerEvent;
// 0 for a null event or a zero period, or when the service cannot set a timer.
unsigned RegisterTimer(CTimerEvent* event, unsigned periodMs);
void UnregisterTimer(unsigned id);
// A tick: the event of that id, when there is one and it is active, gets OnTimer.
void TimerProcedure(unsigned id, uint32_t timeMs);
// The number of timers in the map.
std::size_t GetRegisteredTimerCount();

class CTimerEvent {
public:
    CTimerEvent() = default;
    // Copies the active flag and the period; an active source gives a running copy.
    CTimerEvent(const CTimerEvent& other);
    CTimerEvent& operator=(const CTimerEvent&) = delete;
    virtual ~CTimerEvent();

    // 1, changing nothing, when already active; else the new timer's id (0 on failure, the
    // event then stays active without a timer).
    uint32_t Start(unsigned periodMs);
    void Stop();
    unsigned GetPeriod() const { return m_period; }
    bool IsActive() const { return m_active; }
    unsigned GetTimerId() const { return m_timerId; }

    virtual void OnTimer(uint32_t timeMs) = 0;

protected:
    unsigned StartTimer(unsigned periodMs);
    void KillTimer();

private:
    bool m_active = false;
    unsigned m_period = 0;
    unsigned m_timerId = 0;
};

// An event that calls a member function of its owner at each tick.
template <typename Owner>
class CTimerEventHandler : public CTimerEvent {
public:
    using Handler = void (Owner::*)(uint32_t timeMs);
    CTimerEventHandler(Owner& owner, Handler handler) : m_owner(&owner), m_handler(handler) {}
    void OnTimer(uint32_t timeMs) override { (m_owner->*m_handler)(timeMs); }

private:
    Owner* m_owner;
    Handler m_handler;
};
