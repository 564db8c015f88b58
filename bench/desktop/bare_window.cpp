// The yardstick of a window that does nothing: a Qt main window with an MDI area and a menu bar, as
// Keelsight's frame has, built with the same flags. Runs until it is closed or ended.
//
// Two options give the floor of what Keelsight must do at all, with nothing done at each wake:
//   --tick       an empty 100 ms timer on the window's thread, as Keelsight's main frame tick;
//   --posts N    N events a second posted to the window's thread from another thread, evenly
//                spaced, as the communications library's hand-overs wake the window's thread.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Takes the posted events and does nothing with them.
class Sink final : public QObject {
public:
    bool event(QEvent* event) override { return event->type() == QEvent::User || QObject::event(event); }
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    bool tick = false;
    int posts = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tick") == 0) {
            tick = true;
        } else if (std::strcmp(argv[i], "--posts") == 0 && i + 1 < argc) {
            posts = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--tick] [--posts N]\n", argv[0]);
            return 2;
        }
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setCentralWidget(new QMdiArea(&window));
    for (const char* title : {"&File", "&Edit", "&View", "&Window", "&Help"})
        window.menuBar()->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("Item"));

    QTimer timer;
    if (tick) {
        QObject::connect(&timer, &QTimer::timeout, &window, [] {});
        timer.start(100);
    }
    Sink sink;
    std::atomic<bool> running{true};
    std::thread poster;
    if (posts > 0) {
        poster = std::thread([&sink, &running, posts] {
            const auto period = std::chrono::nanoseconds(1'000'000'000 / posts);
            auto next = std::chrono::steady_clock::now();
            while (running.load()) {
                next += period;
                std::this_thread::sleep_until(next);
                QCoreApplication::postEvent(&sink, new QEvent(QEvent::User));
            }
        });
    }

    window.show();
    const int result = QApplication::exec();
    running = false;
    if (poster.joinable())
        poster.join();
    return result;
}
