// The program's two icons: the main window's and a connection window's. They are drawn in
// resources/icons and carried in the program as ready pixels, at every size a window manager asks for;
// a size is made into a pixmap only when it is first asked for. And the pictures of the main window's
// toolbar buttons, 16 x 15 points, drawn here for each device pixel ratio they are shown at.
#pragma once

#include <QIcon>

namespace ui {

QIcon MainWindowIcon();
QIcon ConnectionIcon();
QIcon AboutToolIcon();
QIcon RefreshToolIcon();
QIcon LogToolIcon();
// How many pictures the icons have read from their ready pixels since the program started.
int IconPicturesRead();

}  // namespace ui
