// A timer service driven by hand: Advance moves its clock and fires every due tick in time
// order, without an event loop.
#pragma once

#include "control/core/TimerEvent.h"

#include <map>

namespace controltest {

// Keeps each timer's period and next due time on a simulated clock that moves only in Advance,
// which passes due ticks to TimerProcedure. ManualTimers installs such a service, hands out a raw
// pointer to it, and puts the previous service back when it is destroyed.
class ManualTimerService : public TimerService {
public:
    unsigned SetTimer(unsigned periodMs) override
    {
        // Makes one call fail with the id 0, then resets itself.
        if (failNext) {
            failNext = false;
            return 0;
        }
        const unsigned id = ++m_lastId;
        m_timers[id] = Timer{periodMs, m_now + periodMs};
        return id;
    }
    void KillTimer(unsigned id) override { m_timers.erase(id); }

    void Advance(uint32_t ms)
    {
        const uint32_t until = m_now + ms;
        // The map is searched afresh for each tick, so a callback may set or kill timers. On a tie
        // the lower id goes first.
        for (;;) {
            unsigned dueId = 0;
            uint32_t dueAt = until + 1;
            for (const auto& [id, timer] : m_timers)
                if (timer.next <= until && timer.next < dueAt) {
                    dueId = id;
                    dueAt = timer.next;
                }
            if (dueId == 0)
                break;
            m_now = dueAt;
            // Moved on before the callback runs, which may erase the entry. With period 10,
            // advancing 25 from zero fires at 10 and 20 and leaves 30.
            m_timers[dueId].next += m_timers[dueId].period;
            TimerProcedure(dueId, m_now);
        }
        m_now = until;
    }
    std::size_t GetTimerCount() const { return m_timers.size(); }
    unsigned GetPeriod(unsigned id) const { return m_timers.at(id).period; }

    bool failNext = false;

private:
    struct Timer {
        unsigned period = 0;
        uint32_t next = 0;
    };
    std::map<unsigned, Timer> m_timers;
    unsigned m_lastId = 0;
    uint32_t m_now = 0;
};

// Installs a manual service for the life of a test.
class ManualTimers {
public:
    ManualTimers()
    {
        auto service = std::make_unique<ManualTimerService>();
        m_service = service.get();
        m_previous = InstallTimerService(std::move(service));
    }
    ~ManualTimers() { InstallTimerService(std::move(m_previous)); }
    ManualTimerService& operator*() { return *m_service; }
    ManualTimerService* operator->() { return m_service; }

private:
    ManualTimerService* m_service;
    std::unique_ptr<TimerService> m_previous;
};

} // namespace controltest
