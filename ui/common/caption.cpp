#include "ui/common/caption.h"

namespace ui {

QString ProgramCaption()
{
    return QStringLiteral("Keelsight");
}

}  // namespace ui
