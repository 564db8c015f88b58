// Answering a real modal window from a test: the action runs inside the window's own event loop,
// once the window is the active modal one, so the test can read it and close it. Nothing waits on
// a clock: the check is re-posted until the window shows, and gives up (failing the test) after a
// bounded number of tries. Make it before the code that opens the window; when it goes out of scope
// it fails the test unless the action ran, and no check of it runs later.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace ui_test {

class WhenModalShows {
public:
    explicit WhenModalShows(std::function<void(QWidget* modal)> action);
    ~WhenModalShows();
    WhenModalShows(const WhenModalShows&) = delete;
    WhenModalShows& operator=(const WhenModalShows&) = delete;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace ui_test
