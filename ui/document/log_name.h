// The base name of a connection's log files, made from its title, and whether their folder takes
// files.
#pragma once

#include <QString>

namespace ui {

inline constexpr int kLogNameLength = 20;

// The title's first 20 characters (not bytes, so a name never ends inside a character), then
// without any of * : < > ? \ / | and the double quote.
QString LogBaseName(const QString& title);

// Why no file can be created in the folder (the system's words), or the empty text when one can.
QString FolderRefusal(const QString& folder);

}  // namespace ui
