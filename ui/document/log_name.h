// The base name of a connection's log files, made from its title.
#pragma once

#include <QString>

namespace ui {

inline constexpr int kLogNameLength = 20;

// The title's first 20 characters (not bytes, so a name never ends inside a character), then
// without any of * : < > ? \ / | and the double quote.
QString LogBaseName(const QString& title);

}  // namespace ui
