// Timer events, the timer map and the QTimer service.
#include "control/core/TimerEvent.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <unordered_map>

namespace {

// Milliseconds of a steady clock, wrapping as a 32-bit tick count does.
uint32_t TickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so the count starts again at 0 after 4294967295 ms, about
    // 49.7 days. Differences between two ticks must be taken in unsigned arithmetic.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// Timers on the Qt event loop of the thread that sets them; none without an application.
class QtTimerService : public TimerService {
public:
    unsigned SetTimer(unsigned periodMs) override
    {
        if (QCoreApplication::instance() == nullptr)
            return 0;
        // After the counter wraps, 0 is passed over because it means failure, and so is an id
        // whose timer still runs.
        do {
            ++m_lastId;
        } while (m_lastId == 0 || m_timers.count(m_lastId) != 0);
        const unsigned id = m_lastId;
        auto timer = std::make_unique<QTimer>();
        // QTimer takes a signed interval, so a longer period is cut to INT32_MAX instead of
        // turning negative.
        timer->setInterval(static_cast<int>(std::min<unsigned>(periodMs, INT32_MAX)));
        // The tick carries the id and not the event, so TimerProcedure looks the event up each
        // time and a tick for an unregistered id does nothing.
        QObject::connect(timer.get(), &QTimer::timeout, [id] { TimerProcedure(id, TickCount()); });
        timer->start();
        m_timers.emplace(id, std::move(timer));
        return id;
    }
    void KillTimer(unsigned id) override { m_timers.erase(id); }

private:
    std::unordered_map<unsigned, std::unique_ptr<QTimer>> m_timers;
    unsigned m_lastId = 0;
};

std::unique_ptr<TimerService>& InstalledService()
{
    // Made on first use, and left null until GetTimerService needs it. Installing null therefore
    // brings the QTimer service back at the next call.
    static std::unique_ptr<TimerService> service;
    return service;
}

std::unordered_map<unsigned, CTimerEvent*>& TimerMap()
{
    // Holds plain pointers and owns no event: each event must take its entry out before it dies,
    // which ~CTimerEvent does.
    static std::unordered_map<unsigned, CTimerEvent*> map;
    return map;
}

} // namespace

TimerService& GetTimerService()
{
    std::unique_ptr<TimerService>& service = InstalledService();
    if (service == nullptr)
        service = std::make_unique<QtTimerService>();
    return *service;
}

std::unique_ptr<TimerService> InstallTimerService(std::unique_ptr<TimerService> service)
{
    std::unique_ptr<TimerService> previous = std::move(InstalledService());
    InstalledService() = std::move(service);
    return previous;
}

unsigned RegisterTimer(CTimerEvent* event, unsigned periodMs)
{
    if (event == nullptr || periodMs == 0)
        return 0;
    const unsigned id = GetTimerService().SetTimer(periodMs);
    if (id == 0)
        return 0;
    TimerMap()[id] = event;
    return id;
}

void UnregisterTimer(unsigned id)
{
    if (id == 0)
        return;
    GetTimerService().KillTimer(id);
    TimerMap().erase(id);
}

void TimerProcedure(unsigned id, uint32_t timeMs)
{
    const auto found = TimerMap().find(id);
    if (found != TimerMap().end() && found->second->IsActive())
        found->second->OnTimer(timeMs);
}

std::size_t GetRegisteredTimerCount()
{
    return TimerMap().size();
}

// CTimerEvent

CTimerEvent::CTimerEvent(const CTimerEvent& other) : m_active(other.m_active), m_period(other.m_period)
{
    // The copy's own id is still 0 here, so it registers a second timer and does not share the
    // source's.
    if (m_active)
        StartTimer(m_period);
}

CTimerEvent::~CTimerEvent()
{
    try {
        Stop();
    } catch (...) {
        // A nonzero id here means that Stop threw before KillTimer could clear it. The map entry
        // goes first, so that even a timer that lives on cannot reach the destroyed event.
        if (m_timerId != 0) {
            TimerMap().erase(m_timerId);
            try {
                GetTimerService().KillTimer(m_timerId);
            } catch (...) {
                // Nothing more can be done for a timer that cannot be killed; its ticks find no event.
            }
        }
    }
}

uint32_t CTimerEvent::Start(unsigned periodMs)
{
    if (m_active)
        return 1;
    m_active = true;
    return StartTimer(periodMs);
}

void CTimerEvent::Stop()
{
    if (!m_active)
        return;
    KillTimer();
    m_active = false;
}

unsigned CTimerEvent::StartTimer(unsigned periodMs)
{
    // A running timer keeps its period, whatever is asked. To change it, call Stop and then Start.
    if (m_timerId != 0)
        return m_timerId;
    // Start(0) thus means the fastest rate, 55 ms, and RegisterTimer never sees the zero period it
    // refuses.
    m_period = std::max(periodMs, kMinimumTimerPeriod);
    m_timerId = RegisterTimer(this, m_period);
    return m_timerId;
}

void CTimerEvent::KillTimer()
{
    if (m_timerId == 0)
        return;
    UnregisterTimer(m_timerId);
    m_timerId = 0;
}
