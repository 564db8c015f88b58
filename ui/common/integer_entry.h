// What an entry of a whole number from 0 to its field's maximum says when it cannot be taken.
#pragma once

#include <QString>

namespace ui {

// "Enter an integer.": the entry holds no number.
QString EnterIntegerText();
// "Enter an integer between 0 and <maximum>.": the entry's number is more than the field holds.
QString EnterIntegerInRangeText(int maximum);

}  // namespace ui
