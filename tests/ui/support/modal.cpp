/*
 * Answers the first active modal window by posting a check to the application's queue that
 * re-posts itself with one try fewer, until a modal widget is active or the tries run out. The
 * owner and every queued check share State through a shared_ptr, so a check left queued after the
 * owner goes sees abandoned and stops.
 */
#include "tests/ui/support/modal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMetaObject>

namespace ui_test {

struct WhenModalShows::State {
    std::function<void(QWidget*)> action;
    bool done = false;
    bool abandoned = false;
};

namespace {

constexpr int kTries = 10000;

void Check(const std::shared_ptr<WhenModalShows::State>& state, int triesLeft)
{
    if (state->abandoned || state->done)
        return;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        state->done = true;
        state->action(modal);
        return;
    }
    if (triesLeft == 0) {
        ADD_FAILURE() << "no modal window showed";
        state->abandoned = true;
        return;
    }
    // The check is queued rather than looped, so the modal window's own event loop runs between
    // tries.
    QMetaObject::invokeMethod(qApp, [state, triesLeft] { Check(state, triesLeft - 1); }, Qt::QueuedConnection);
}

}  // namespace

WhenModalShows::WhenModalShows(std::function<void(QWidget* modal)> action)
    : m_state(std::make_shared<State>(State{std::move(action)}))
{
    QMetaObject::invokeMethod(qApp, [state = m_state] { Check(state, kTries); }, Qt::QueuedConnection);
}

WhenModalShows::~WhenModalShows()
{
    EXPECT_TRUE(m_state->done || m_state->abandoned) << "the modal window the test answers never showed";
    m_state->abandoned = true;
}

}  // namespace ui_test
