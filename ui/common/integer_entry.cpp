/*
 * Gives the two texts an integer entry shows when its input is refused.
 */
#include "ui/common/integer_entry.h"

namespace ui {

QString EnterIntegerText()
{
    return QStringLiteral("Enter an integer.");
}

QString EnterIntegerInRangeText(int maximum)
{
    // For a maximum of 255: "Enter an integer between 0 and 255."
    return QStringLiteral("Enter an integer between 0 and %1.").arg(maximum);
}

}  // namespace ui
