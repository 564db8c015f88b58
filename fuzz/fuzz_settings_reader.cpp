// Two properties of the program's settings file, from each input.
//
// The input read as the stored file, through the store the program starts with, beside an
// organisation's file and a system's file that cannot be read: the store starts, the session's
// values read without harm, a file it puts aside is its own file byte for byte and one that does
// not read on its own or reads a value across lines, a file that does is always put aside, the
// other files are never touched, and a save always lands in a file that reads back.
//
// The input read as keys and values, texts of any characters and blocks of any bytes, that
// QSettings writes to a file: the judgement of lines read across (ini_text.h) never calls that file
// damaged, and the store and QSettings, reading it afresh, give back every value as written.
#include "platform/ini_text.h"
#include "platform/qt/qt_settings_store.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// A text of the input's bytes: each byte a character of its own (so every character to U+00FF),
// or the bytes read as UTF-8, where a sequence that is not UTF-8 reads as U+FFFD.
QString Text(FuzzedDataProvider& data, std::size_t most)
{
    const bool utf8 = data.ConsumeBool();
    const std::string bytes = data.ConsumeRandomLengthString(most);
    const auto length = static_cast<qsizetype>(bytes.size());
    return utf8 ? QString::fromUtf8(bytes.data(), length) : QString::fromLatin1(bytes.data(), length);
}

std::string Bytes(const QByteArray& bytes)
{
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The values QSettings writes, texts and blocks as the store writes them, under keys of any
// characters, read back from its file by the store and by QSettings on a path neither has seen.
void CheckTheFileQSettingsWrites(const QTemporaryDir& folder, unsigned long long count, const uint8_t* input,
                                 size_t size)
{
    FuzzedDataProvider data(input, size);
    const QString file = folder.filePath(QStringLiteral("written-%1.conf").arg(count));
    // Each value's section and name as the store is asked for them, and the value QSettings holds
    // there once every value is written (a later key may be the same key, as QSettings reads it).
    struct Value {
        QString key;
        std::string section;
        std::string name;
        QVariant value;
    };
    std::vector<Value> values;
    QStringList keys;
    {
        QSettings writer(file, QSettings::IniFormat);
        std::vector<std::pair<QString, QString>> written;
        for (int n = 0; n < 16 && data.remaining_bytes() > 0; ++n) {
            const QString section = Text(data, 24);
            const QString name = Text(data, 24);
            const QString key = section + QLatin1Char('/') + name;
            const bool block = data.ConsumeBool();
            const QVariant value = block ? QVariant(QByteArray::fromStdString(data.ConsumeRandomLengthString()))
                                         : QVariant(Text(data, size));
            // QSettings takes no key that is only separators.
            if (key.count(QLatin1Char('/')) == key.size())
                continue;
            writer.setValue(key, value);
            written.emplace_back(section, name);
        }
        writer.sync();
        if (writer.status() != QSettings::NoError)
            Fault("QSettings could not write its file");
        for (const auto& [section, name] : written) {
            const QString key = section + QLatin1Char('/') + name;
            values.push_back({key, Bytes(section.toUtf8()), Bytes(name.toUtf8()), writer.value(key)});
        }
        keys = writer.allKeys();
    }
    const QByteArray text = ReadFile(file);
    QFile::remove(file);
    if (platform::IniTextReadsAcrossLines(Bytes(text)))
        Fault("a file QSettings wrote is judged to read a value across lines:\n" + Bytes(text));

    const QString afresh = folder.filePath(QStringLiteral("written-%1-afresh.conf").arg(count));
    WriteFile(afresh, text);
    {
        const platform::QtSettingsStore store(afresh);
        if (!store.DamagedCopy().empty())
            Fault("a file QSettings wrote was put aside as damaged:\n" + Bytes(text));
        if (!store.ReadFailure().empty())
            Fault("a file QSettings wrote was said unreadable: " + store.ReadFailure());
        for (const Value& v : values) {
            if (v.value.typeId() == QMetaType::QString) {
                if (store.ReadString(v.section, v.name) != Bytes(v.value.toString().toUtf8()))
                    Fault("a text QSettings wrote does not read back through the store:\n" + Bytes(text));
            } else {
                const QByteArray block = v.value.toByteArray();
                if (store.ReadBinary(v.section, v.name) != std::vector<uint8_t>(block.begin(), block.end()))
                    Fault("a block QSettings wrote does not read back through the store:\n" + Bytes(text));
            }
        }
        const QSettings reader(afresh, QSettings::IniFormat);
        QStringList read = reader.allKeys();
        read.sort();
        keys.sort();
        if (read != keys)
            Fault("the keys QSettings wrote do not read back:\n" + Bytes(text));
        for (const Value& v : values) {
            const QVariant back = reader.value(v.key);
            if (back.metaType() != v.value.metaType() || back != v.value)
                Fault("a value QSettings wrote does not read back:\n" + Bytes(text));
        }
    }
    QFile::remove(afresh);
}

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

    CheckTheFileQSettingsWrites(folder, count, input, size);
    return 0;
}
