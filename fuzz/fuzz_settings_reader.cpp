// Reads arbitrary bytes as the program's stored settings file, through the store the program starts
// with, beside an organisation's file and a system's file that cannot be read: the store starts,
// the session's values read without harm, a file it puts aside is its own file byte for byte and
// one that does not read on its own or reads a value across lines, a file that does is always put
// aside, the other files are never touched, and a save always lands in a file that reads back.
#include "platform/ini_text.h"
#include "platform/qt/qt_settings_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fault(const std::string& what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

void WriteFile(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        Fault("could not write " + file.toStdString());
}

QByteArray ReadFile(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// A settings file QSettings cannot read.
const QByteArray kNotOurs("[Session\nVersion=1\n");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        Fault("no temporary folder");
    static const QString user = folder.filePath(QStringLiteral("user"));
    static const QString system = folder.filePath(QStringLiteral("system"));
    static const QString others[2] = {user + QStringLiteral("/Zelvane.conf"), system + QStringLiteral("/Zelvane.conf")};
    static const bool placed = [] {
        setenv("XDG_CONFIG_HOME", QFile::encodeName(user).constData(), 1);
        setenv("XDG_CONFIG_DIRS", QFile::encodeName(system).constData(), 1);
        QDir().mkpath(user + QStringLiteral("/Zelvane"));
        QDir().mkpath(system + QStringLiteral("/Zelvane"));
        for (const QString& other : others)
            WriteFile(other, kNotOurs);
        return true;
    }();
    (void)placed;

    // A name of its own for each input: QSettings keeps what it parsed of a path it has seen, and
    // a rewrite of the same size within its clock's resolution would read as unchanged.
    static unsigned long long count = 0;
    const QString name = QStringLiteral("keelsight-%1").arg(++count);
    QCoreApplication::setApplicationName(name);
    const QString file = user + QStringLiteral("/Zelvane/") + name + QStringLiteral(".conf");
    const QString systemFile = system + QStringLiteral("/Zelvane/") + name + QStringLiteral(".conf");
    const QByteArray bytes(reinterpret_cast<const char*>(input), static_cast<qsizetype>(size));
    WriteFile(file, bytes);
    WriteFile(systemFile, kNotOurs);

    const std::string kept = "the session saved after the damage";
    std::string damaged;
    {
        platform::QtSettingsStore store;
        if (store.FileName() != file)
            Fault("the program's store is not its own file: " + store.FileName().toStdString());
        for (const char* value : {"Version", "LogFileLocation", "Data", "Session-only", "Show-Time"}) {
            (void)store.ReadString("Session", value);
            (void)store.ReadBinary("Session", value);
            (void)store.ReadInteger("Session", value);
        }
        if (!store.ReadFailure().empty())
            Fault("a file the store may open was said unreadable: " + store.ReadFailure());
        damaged = store.DamagedCopy();
        const bool acrossLines =
            platform::IniTextReadsAcrossLines(std::string_view(reinterpret_cast<const char*>(input), size));
        if (acrossLines && damaged.empty())
            Fault("a file read across lines was kept");
        if (!damaged.empty()) {
            if (ReadFile(QString::fromStdString(damaged)) != bytes)
                Fault("the file put aside is not the stored file");
            // Judged on a path QSettings has never seen, so that nothing it kept answers for it.
            const QString alone = folder.filePath(name + QStringLiteral("-alone.conf"));
            WriteFile(alone, bytes);
            const bool readsAlone = [&alone] {
                QSettings settings(alone, QSettings::IniFormat);
                settings.allKeys();
                return settings.status() == QSettings::NoError;
            }();
            QFile::remove(alone);
            if (readsAlone && !acrossLines)
                Fault("the program's own file was put aside though it reads on its own, line by line");
        }
        if (!store.WriteString("Session", "Version", kept))
            Fault("a save failed after the start: " + store.LastFailure());
    }
    {
        const platform::QtSettingsStore again;
        if (again.ReadString("Session", "Version") != kept)
            Fault("the save did not read back");
    }
    for (const QString& other : {others[0], others[1], systemFile})
        if (ReadFile(other) != kNotOurs)
            Fault("a file that is not the program's was changed: " + other.toStdString());
    QFile::remove(file);
    QFile::remove(systemFile);
    if (!damaged.empty())
        QFile::remove(QString::fromStdString(damaged));
    return 0;
}
