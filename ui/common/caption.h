// The program's caption: the main window's title and the caption of its message boxes; and the
// Window menu's entry of a connection window.
#pragma once

#include <QString>

namespace ui {

QString ProgramCaption();

// "&<number> <title>", the number underlined as the entry's key from 1 to 9 only; an "&" of the
// title is shown as itself.
QString WindowListText(int number, const QString& title);

}  // namespace ui
