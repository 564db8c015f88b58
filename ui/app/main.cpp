#include "ui/app/caption.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(ui::ProgramCaption());
    window.show();
    return app.exec();
}
