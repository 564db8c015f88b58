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
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}  // namespace

class QtUiThread::Dispatcher final : public QObject {
public:
    explicit Dispatcher(QtUiThread& owner) : m_owner(owner) {}

    TimerId Create(uint32_t periodMs, TimerProc proc)
    {
        const int id = startTimer(static_cast<int>(std::max(periodMs, kMinimumTimerPeriodMs)),
                                  Qt::PreciseTimer);
        if (id <= 0)
            return 0;
        m_procs[id] = proc;
        return static_cast<TimerId>(id);
    }

    void Destroy(TimerId id)
    {
        if (m_procs.erase(static_cast<int>(id)) != 0)
            killTimer(static_cast<int>(id));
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
        auto it = m_procs.find(e->timerId());
        if (it != m_procs.end())
            it->second(static_cast<TimerId>(e->timerId()));
    }

private:
    QtUiThread& m_owner;
    std::unordered_map<int, TimerProc> m_procs;
};

QtUiThread::QtUiThread() : m_dispatcher(std::make_unique<Dispatcher>(*this)) {}

QtUiThread::~QtUiThread() = default;

TimerId QtUiThread::CreateTimer(uint32_t periodMs, TimerProc proc)
{
    return m_dispatcher->Create(periodMs, proc);
}

void QtUiThread::DestroyTimer(TimerId id) { m_dispatcher->Destroy(id); }

void QtUiThread::WakeForPostedMessage()
{
    if (!m_wakePosted.exchange(true))
        QCoreApplication::postEvent(m_dispatcher.get(), new QEvent(WakeEventType()));
}

void QtUiThread::DeliverPostedMessages()
{
    // Cleared before the count is taken: a message posted from here on either is counted or
    // posts a wake of its own.
    m_wakePosted.store(false);
    for (std::size_t n = QueuedPostCount(); n > 0 && DeliverNextMessage(); --n) {
    }
}

}  // namespace platform
