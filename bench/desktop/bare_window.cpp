// The yardstick of a window that does nothing: a Qt main window with an MDI area and a menu bar, as
// Keelsight's frame has, built with the same flags. Runs until it is closed or ended.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setCentralWidget(new QMdiArea(&window));
    for (const char* title : {"&File", "&Edit", "&View", "&Window", "&Help"})
        window.menuBar()->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("Item"));
    window.show();
    return QApplication::exec();
}
