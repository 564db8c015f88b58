/*
 * Returns the program's name as a fixed string on every call.
 */
#include "ui/app/caption.h"

namespace ui {

QString ProgramCaption()
{
    return QStringLiteral("Keelsight");
}

}  // namespace ui
