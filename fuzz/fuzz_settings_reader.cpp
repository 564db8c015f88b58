// Reads arbitrary bytes as the stored settings file: the store starts, the session's values read
// without harm, a file it could not read is kept aside byte for byte, and a save always lands in a
// file that reads back.
#include "platform/qt/qt_settings_store.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void Fault(const std::string& what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        Fault("no temporary folder");
    // A name of its own for each input: QSettings keeps what it parsed of a path it has seen, and
    // a rewrite of the same size within its clock's resolution would read as unchanged.
    static unsigned long long count = 0;
    const QString file = folder.filePath(QStringLiteral("keelsight-%1.conf").arg(++count));
    const QByteArray bytes(reinterpret_cast<const char*>(input), static_cast<qsizetype>(size));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
            Fault("the input could not be written");
    }

    const std::string kept = "the session saved after the damage";
    std::string damaged;
    {
        platform::QtSettingsStore store(file);
        for (const char* name : {"Version", "LogFileLocation", "Data", "Session-only", "Show-Time"}) {
            (void)store.ReadString("Session", name);
            (void)store.ReadBinary("Session", name);
            (void)store.ReadInteger("Session", name);
        }
        damaged = store.DamagedCopy();
        if (!damaged.empty()) {
            QFile copy(QString::fromStdString(damaged));
            if (!copy.open(QIODevice::ReadOnly) || copy.readAll() != bytes)
                Fault("the file put aside is not the stored file");
        }
        if (!store.WriteString("Session", "Version", kept))
            Fault("a save failed after the start: " + store.LastFailure());
    }
    {
        const platform::QtSettingsStore again(file);
        if (again.ReadString("Session", "Version") != kept)
            Fault("the save did not read back");
    }
    QFile::remove(file);
    if (!damaged.empty())
        QFile::remove(QString::fromStdString(damaged));
    return 0;
}
