/*
 * Builds the program's caption and the Window menu entry of a connection window, where an
 * ampersand marks the entry's key.
 */
#include "ui/common/caption.h"

namespace ui {

QString ProgramCaption()
{
    return QStringLiteral("Keelsight");
}

QString WindowListText(int number, const QString& title)
{
    const QString key = number >= 1 && number <= 9 ? QStringLiteral("&") : QString();
    // Doubling "&" shows a title's own ampersand; for example, 12 and "A&B" give "12 A&&B", which
    // has no key.
    return key + QString::number(number) + u' ' + QString(title).replace(u'&', QStringLiteral("&&"));
}

}  // namespace ui
