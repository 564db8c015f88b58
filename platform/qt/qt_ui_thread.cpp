/*
 * Puts the user-interface thread on Qt's event loop through one private QObject, the Dispatcher,
 * which owns the thread timers and receives the wake event for posted messages. Each timer keeps
 * one identifier for its whole life, mapped both ways to its current Qt timer id, because pausing,
 * resuming and the first tick after a resume each replace the Qt timer. The phase recorded at
 * creation, and again at that first tick, lets a resumed timer fall back onto its period's grid.
 * Posted messages reach DeliverPostedMessages only through the wake event handled in
 * Dispatcher::event.
 */
#include "platform/qt/qt_ui_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimerEvent>

#include <algorithm>
#include <unordered_map>

namespace platform {

namespace {

QEvent::Type WakeEventType()
{
    // Registered on first use and kept in the static, so every wake event of the process has the
    // same type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}  // namespace

class QtUiThread::Dispatcher final : public QObject {
public:
    explicit Dispatcher(QtUiThread& owner) : m_owner(owner) {}

    TimerId Create(uint32_t periodMs, TimerProc proc)
    {
        const uint32_t period = std::max(periodMs, kMinimumTimerPeriodMs);
        const int qtId = Arm(period);
        if (qtId <= 0)
            return 0;
        // Identifiers count up from 1, so 0 stays free to mean failure; a failed Arm uses up no
        // identifier.
        const TimerId id = ++m_lastId;
        m_timers[id] = {proc, period, m_owner.MonotonicMs(), qtId, false, false};
        m_byQtId[qtId] = id;
        return id;
    }

    void Destroy(TimerId id)
    {
        auto it = m_timers.find(id);
        if (it == m_timers.end())
            return;
        Disarm(it->second);
        m_timers.erase(it);
    }

    void Pause(TimerId id)
    {
        auto it = m_timers.find(id);
        if (it == m_timers.end() || it->second.paused)
            return;
        Disarm(it->second);
        it->second.paused = true;
    }

    // The first tick comes at the next moment of the phase: a one-shot wait, then the period again.
    void Resume(TimerId id)
    {
        auto it = m_timers.find(id);
        if (it == m_timers.end() || !it->second.paused)
            return;
        Entry& timer = it->second;
        const uint64_t now = m_owner.MonotonicMs();
        // Period 1000, phase 5000, now 7300: sincePhase is 300 and the wait 700, so the first tick
        // comes at 8000. A clock before the phase, or a moment exactly on it, gives a wait of 0.
        const uint64_t sincePhase = now >= timer.phase ? (now - timer.phase) % timer.period : 0;
        const uint64_t wait = sincePhase == 0 ? 0 : timer.period - sincePhase;
        // Qt timers repeat; this one runs at the wait until its first tick, where timerEvent
        // replaces it with one at the period.
        const int qtId = startTimer(static_cast<int>(wait), Qt::PreciseTimer);
        if (qtId <= 0)
            return;
        timer.qtId = qtId;
        timer.paused = false;
        timer.waitingForPhase = true;
        // Pause erased the old Qt id from m_byQtId, so only this one maps back to the identifier.
        m_byQtId[qtId] = id;
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == WakeEventType()) {
            m_owner.DeliverPostedMessages();
            return true;
        }
        return QObject::event(e);
    }

    void timerEvent(QTimerEvent* e) override
    {
        const auto found = m_byQtId.find(e->timerId());
        // A tick of a Qt timer that was killed after its event was queued finds no entry and is
        // dropped.
        if (found == m_byQtId.end())
            return;
        const TimerId id = found->second;
        Entry& timer = m_timers.at(id);
        if (timer.waitingForPhase) {
            Disarm(timer);
            const int qtId = Arm(timer.period);
            // The phase moves to this tick, so later resumes line up with the ticks that actually
            // come.
            timer.phase = m_owner.MonotonicMs();
            timer.waitingForPhase = false;
            if (qtId > 0) {
                timer.qtId = qtId;
                m_byQtId[qtId] = id;
            }
        }
        // The procedure may destroy or pause this timer, or any other.
        const TimerProc proc = timer.proc;
        // The procedure is copied out first because destroying this timer erases the entry that
        // `timer` refers to.
        proc(id);
    }

private:
    struct Entry {
        TimerProc proc;
        uint32_t period;
        uint64_t phase;  // a moment of the phase, on the monotonic clock
        int qtId;        // 0 while paused
        bool paused;
        bool waitingForPhase;  // armed for the one wait up to the phase after a resume
    };

    int Arm(uint32_t period) { return startTimer(static_cast<int>(period), Qt::PreciseTimer); }

    void Disarm(Entry& timer)
    {
        // A paused timer has qtId 0, so destroying or pausing it again does nothing here.
        if (timer.qtId <= 0)
            return;
        killTimer(timer.qtId);
        m_byQtId.erase(timer.qtId);
        timer.qtId = 0;
    }

    QtUiThread& m_owner;
    TimerId m_lastId = 0;
    std::unordered_map<TimerId, Entry> m_timers;
    std::unordered_map<int, TimerId> m_byQtId;
};

QtUiThread::QtUiThread() : m_dispatcher(std::make_unique<Dispatcher>(*this)) {}

QtUiThread::~QtUiThread() = default;

TimerId QtUiThread::CreateTimer(uint32_t periodMs, TimerProc proc)
{
    return m_dispatcher->Create(periodMs, proc);
}

void QtUiThread::DestroyTimer(TimerId id) { m_dispatcher->Destroy(id); }

void QtUiThread::PauseTimer(TimerId id) { m_dispatcher->Pause(id); }

void QtUiThread::ResumeTimer(TimerId id) { m_dispatcher->Resume(id); }

void QtUiThread::WakeForPostedMessage()
{
    // Only the first post since the last delivery posts an event; later ones ride on it until the
    // flag is cleared.
    if (!m_wakePosted.exchange(true))
        QCoreApplication::postEvent(m_dispatcher.get(), new QEvent(WakeEventType()));
}

void QtUiThread::DeliverPostedMessages()
{
    // Cleared before the count is taken: a message posted from here on either is counted or
    // posts a wake of its own.
    m_wakePosted.store(false);
    // With three messages queued, at most three are delivered even when a handler posts more;
    // those set the flag again and post their own wake, which lets timers and painting run in
    // between.
    for (std::size_t n = QueuedPostCount(); n > 0 && DeliverNextMessage(); --n) {
    }
}

}  // namespace platform
