#include "platform/qt/qt_settings_store.h"

#include "platform/documents_folder.h"
#include "platform/ini_text.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QVariant>

namespace platform {

namespace {

QString Key(std::string_view section, std::string_view name)
{
    return QString::fromUtf8(section.data(), static_cast<qsizetype>(section.size())) + QLatin1Char('/') +
           QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QString Group(std::string_view section)
{
    return QString::fromUtf8(section.data(), static_cast<qsizetype>(section.size()));
}

// The program's own file in the user's configuration folder, where the port map is too; none when
// there is no such folder. Found without opening anything: a QSettings made only to ask for it
// would open and read the organisation's and the system's files too (a named pipe among them holds
// the start up), and keep what it read of the program's own file, so that the store reading it
// after would no longer see its faults.
QString ProgramSettingsFile()
{
    const std::string folder = UserConfigFolder();
    if (folder.empty())
        return {};
    return QFile::decodeName(folder.c_str()) + QLatin1Char('/') + QCoreApplication::applicationName() +
           QStringLiteral(".conf");
}

// Whether QSettings would read a value of the file across lines (ini_text.h). It does so without a
// fault, a value cut before its end taking the lines after it, and a save would then write what it
// read over them.
bool ReadAcrossLines(const QString& file)
{
    QFile stored(file);
    if (!stored.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stored.readAll();
    return IniTextReadsAcrossLines(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

}  // namespace

QtSettingsStore::QtSettingsStore() : QtSettingsStore(ProgramSettingsFile()) {}

QtSettingsStore::QtSettingsStore(const QString& fileName)
{
    if (fileName.isEmpty()) {
        m_readFailure = kNoConfigHome;
        return;
    }
    m_settings = std::make_unique<QSettings>(fileName, QSettings::IniFormat);
    JudgeTheStoredFile();
}

void QtSettingsStore::JudgeTheStoredFile()
{
    m_settings->allKeys();  // reads the file
    switch (m_settings->status()) {
    case QSettings::NoError:
        if (ReadAcrossLines(m_settings->fileName()))
            PutAside();
        return;
    case QSettings::FormatError:
        PutAside();
        return;
    case QSettings::AccessError: {
        QFile stored(m_settings->fileName());
        m_readFailure = stored.open(QIODevice::ReadOnly) ? std::string("the file could not be opened")
                                                         : stored.errorString().toStdString();
        return;
    }
    }
}

void QtSettingsStore::PutAside()
{
    const QString file = m_settings->fileName();
    if (!QFileInfo(file).isFile())
        return;
    // A copy put aside at an earlier start is kept too: the first free of .damaged, .damaged.2, ...
    QString copy = file + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = file + QStringLiteral(".damaged.") + QString::number(n);
    if (!QFile::rename(file, copy))
        return;
    m_damagedCopy = QFile::encodeName(copy).toStdString();
    const QSettings::Format format = m_settings->format();
    m_settings = std::make_unique<QSettings>(file, format);
}

QtSettingsStore::~QtSettingsStore() = default;

QVariant QtSettingsStore::Value(std::string_view section, std::string_view name) const
{
    return m_settings ? m_settings->value(Key(section, name)) : QVariant();
}

std::optional<std::string> QtSettingsStore::ReadString(std::string_view section, std::string_view name) const
{
    const QVariant value = Value(section, name);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString().toStdString();
}

std::optional<std::vector<uint8_t>> QtSettingsStore::ReadBinary(std::string_view section, std::string_view name) const
{
    const QVariant value = Value(section, name);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const QByteArray bytes = value.toByteArray();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool QtSettingsStore::RefusedForWhatCouldNotBeRead()
{
    if (m_readFailure.empty())
        return false;
    m_lastFailure =
        m_settings ? "it could not be read at start (" + m_readFailure + ")" : "there is no configuration folder";
    return true;
}

bool QtSettingsStore::StoreString(std::string_view section, std::string_view name, std::string_view value)
{
    if (RefusedForWhatCouldNotBeRead())
        return false;
    m_settings->setValue(Key(section, name), QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
    return Flush();
}

bool QtSettingsStore::WriteBinary(std::string_view section, std::string_view name, std::span<const uint8_t> value)
{
    if (RefusedForWhatCouldNotBeRead())
        return false;
    m_settings->setValue(Key(section, name),
                         QByteArray(reinterpret_cast<const char*>(value.data()), static_cast<qsizetype>(value.size())));
    return Flush();
}

bool QtSettingsStore::Contains(std::string_view section, std::string_view name) const
{
    return m_settings && m_settings->contains(Key(section, name));
}

bool QtSettingsStore::CopyValue(std::string_view section, std::string_view name, std::string_view toSection,
                                std::string_view toName)
{
    if (!Contains(section, name) || RefusedForWhatCouldNotBeRead())
        return false;
    m_settings->setValue(Key(toSection, toName), m_settings->value(Key(section, name)));
    return Flush();
}

bool QtSettingsStore::SameValue(std::string_view section, std::string_view name, std::string_view otherSection,
                                std::string_view otherName) const
{
    if (!Contains(section, name) || !Contains(otherSection, otherName))
        return false;
    const QVariant value = Value(section, name);
    const QVariant other = Value(otherSection, otherName);
    return value.metaType() == other.metaType() && value == other;
}

bool QtSettingsStore::DeleteValue(std::string_view section, std::string_view name)
{
    if (RefusedForWhatCouldNotBeRead())
        return false;
    m_settings->remove(Key(section, name));
    return Flush();
}

bool QtSettingsStore::DeleteSection(std::string_view section)
{
    if (RefusedForWhatCouldNotBeRead())
        return false;
    m_settings->remove(Group(section));
    return Flush();
}

QString QtSettingsStore::FileName() const
{
    return m_settings ? m_settings->fileName() : QString();
}

std::string QtSettingsStore::Location() const
{
    return QFile::encodeName(FileName()).toStdString();
}

bool QtSettingsStore::Flush()
{
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError) {
        m_lastFailure.clear();
        return true;
    }
    if (m_settings->status() == QSettings::FormatError) {
        m_lastFailure = "its contents cannot be read";
        return false;
    }
    // QSettings does not say why; a file written the same way does.
    QSaveFile probe(m_settings->fileName());
    if (probe.open(QIODevice::WriteOnly)) {
        probe.cancelWriting();
        m_lastFailure = "the file could not be written";
    } else {
        m_lastFailure = probe.errorString().toStdString();
    }
    return false;
}

}  // namespace platform
