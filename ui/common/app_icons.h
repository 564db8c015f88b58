// The program's two icons: the main window's and a connection window's. They are drawn in
// resources/icons and carried in the program as Qt resources, at every size a window manager asks for.
#pragma once

#include <QIcon>

namespace ui {

QIcon MainWindowIcon();
QIcon ConnectionIcon();

}  // namespace ui
