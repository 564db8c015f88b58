/*
 * Derives a log file's base name from a connection's title, and probes whether a folder accepts
 * new files by trying to create one there.
 */
#include "ui/document/log_name.h"

#include <QTemporaryFile>

namespace ui {

QString LogBaseName(const QString& title)
{
    QString name;
    int characters = 0;
    // A surrogate pair counts as one character, so the cut at 20 never splits a pair.
    for (auto it = title.cbegin(); it != title.cend() && characters < kLogNameLength; ++characters) {
        const QChar c = *it++;
        name += c;
        if (c.isHighSurrogate() && it != title.cend() && it->isLowSurrogate())
            name += *it++;
    }
    static const QString kRemoved = QStringLiteral("*:<>?\\/|\"");
    QString cleaned;
    for (const QChar c : name)
        if (!kRemoved.contains(c))
            cleaned += c;
    return cleaned;
}

QString FolderRefusal(const QString& folder)
{
    // The probe is a uniquely named temporary file; QTemporaryFile removes it again when the probe
    // is destroyed.
    QTemporaryFile probe(folder + QStringLiteral("/.keelsight-XXXXXX"));
    return probe.open() ? QString() : probe.errorString();
}

}  // namespace ui
