// The program's caption: the main window's title and the caption of its message boxes.
#pragma once

#include <QString>

namespace ui {

QString ProgramCaption();

}  // namespace ui
