/*
 * Tests the settings stores: a contract every backend keeps, run against the in-memory store and,
 * when built with Qt, against the QSettings-based store on a temporary file; then Qt-only tests of
 * how that store deals with damaged, unreadable and unwritable files and where it keeps its file.
 * The contract fixture's open gives a new store on the same values at each call, so writing
 * through one and reading through the next stands for a later run. ScopedSettingsStore is checked
 * to install a current store and bring back the previous one. Some Qt tests fork a child without
 * the superuser's rights, and others point the XDG variables into a temporary folder.
 */
#include "platform/settings_store.h"

#ifdef KEELSIGHT_WITH_QT
#include "platform/port_map.h"
#include "platform/qt/qt_settings_store.h"
#include "tests/support/deadline.h"
#include "tests/support/scoped_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::SettingsStore;
using Bytes = std::vector<uint8_t>;

// Each backend the same way; `open` gives a second look at the same values, as a later run sees
// them (the Qt backend reopens its file).
class SettingsContract : public ::testing::TestWithParam<std::string> {
protected:
    // The memory store is held by a shared_ptr that open captures, so it outlives every Borrowed
    // made from it; the Qt case captures only the path, and each open builds a new store that
    // reads the file again.
    void SetUp() override
    {
        if (GetParam() == "memory") {
            auto memory = std::make_shared<platform::InMemorySettingsStore>();
            open = [memory] { return std::unique_ptr<SettingsStore>(new Borrowed(*memory)); };
        }
#ifdef KEELSIGHT_WITH_QT
        if (GetParam() == "qsettings") {
            ASSERT_TRUE(folder.isValid());
            const QString file = folder.filePath(QStringLiteral("settings.conf"));
            open = [file] { return std::unique_ptr<SettingsStore>(new platform::QtSettingsStore(file)); };
        }
#endif
        // If no backend matched, open is empty and calling it throws, which fails the test.
        store = open();
    }

    // Forwards to a store that outlives it, so the memory backend can be "reopened".
    class Borrowed final : public SettingsStore {
    public:
        explicit Borrowed(SettingsStore& to) : m_to(to) {}
        std::optional<std::string> ReadString(std::string_view s, std::string_view n) const override
        {
            return m_to.ReadString(s, n);
        }
        std::optional<Bytes> ReadBinary(std::string_view s, std::string_view n) const override
        {
            return m_to.ReadBinary(s, n);
        }
        bool WriteBinary(std::string_view s, std::string_view n, std::span<const uint8_t> v) override
        {
            return m_to.WriteBinary(s, n, v);
        }
        bool DeleteValue(std::string_view s, std::string_view n) override { return m_to.DeleteValue(s, n); }
        bool DeleteSection(std::string_view s) override { return m_to.DeleteSection(s); }
        std::string Location() const override { return m_to.Location(); }
        std::string LastFailure() const override { return m_to.LastFailure(); }

    private:
        // Hands strings to the other store's public WriteString, so that store's own handling of
        // string writes applies here as well.
        bool StoreString(std::string_view s, std::string_view n, std::string_view v) override
        {
            return m_to.WriteString(s, n, v);
        }
        // A reference, so the forwarded store must outlive this wrapper; the shared_ptr captured
        // in open makes sure of it.
        SettingsStore& m_to;
    };

#ifdef KEELSIGHT_WITH_QT
    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir folder;
#endif
    std::function<std::unique_ptr<SettingsStore>()> open;
    std::unique_ptr<SettingsStore> store;
};

TEST_P(SettingsContract, ValuesOfEachKindSurviveAReopen)
{
    const Bytes blob{0x02, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x0D, 0x0A, 0x40, 0x2C};
    // store is reset before the second look, so the Qt backend has saved its file before it is
    // read again.
    ASSERT_TRUE(store->WriteString("Session", "Version", "0.1.0.0"));
    ASSERT_TRUE(store->WriteString("Session", "LogFileLocation", "/home/anna/Sjöfart, logs/@2024"));
    ASSERT_TRUE(store->WriteString("Session", "Session-only", ""));
    ASSERT_TRUE(store->WriteBinary("Session", "Data", blob));
    ASSERT_TRUE(store->WriteBinary("Session", "Empty", Bytes{}));
    // The smallest 32-bit value must survive, and must also read back as its decimal text.
    ASSERT_TRUE(store->WriteInteger("Layout", "Width", -2147483648LL));
    store.reset();

    const auto again = open();
    EXPECT_EQ(again->ReadString("Session", "Version"), "0.1.0.0");
    EXPECT_EQ(again->ReadString("Session", "LogFileLocation"), "/home/anna/Sjöfart, logs/@2024");
    EXPECT_EQ(again->ReadString("Session", "Session-only"), "");
    EXPECT_EQ(again->ReadBinary("Session", "Data"), blob);
    EXPECT_EQ(again->ReadBinary("Session", "Empty"), Bytes{});
    EXPECT_EQ(again->ReadInteger("Layout", "Width"), -2147483648LL);
    EXPECT_EQ(again->ReadString("Layout", "Width"), "-2147483648");
}

TEST_P(SettingsContract, MissingAndMismatchedValuesReadAsMissing)
{
    ASSERT_TRUE(store->WriteString("Session", "Version", "1.2"));
    ASSERT_TRUE(store->WriteBinary("Session", "Data", Bytes{1, 2}));
    // Text that is not a whole number, or is out of range, reads as a string but not as an
    // integer.
    ASSERT_TRUE(store->WriteString("Session", "Count", "12x"));
    ASSERT_TRUE(store->WriteString("Session", "Huge", "99999999999999999999"));

    struct Case {
        const char* name;
        bool string, binary, integer;
    };
    const Case cases[] = {
        {"Absent", false, false, false},
        {"Version", true, false, false},  // not a whole number
        {"Data", false, true, false},
        {"Count", true, false, false},
        {"Huge", true, false, false},  // out of range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store->ReadString("Session", c.name).has_value(), c.string);
        EXPECT_EQ(store->ReadBinary("Session", c.name).has_value(), c.binary);
        EXPECT_EQ(store->ReadInteger("Session", c.name).has_value(), c.integer);
    }
    // A name in a section never written reads as missing.
    EXPECT_FALSE(store->ReadString("Elsewhere", "Version"));
}

TEST_P(SettingsContract, DeletingASectionRemovesEveryValueInItAndNothingElse)
{
    ASSERT_TRUE(store->WriteString("Session", "Version", "1"));
    ASSERT_TRUE(store->WriteString("Session", "Session-only", "1a2b "));
    ASSERT_TRUE(store->WriteBinary("Session", "Show-Time", Bytes(8, 0x11)));
    ASSERT_TRUE(store->WriteString("Other", "Version", "kept"));

    ASSERT_TRUE(store->DeleteValue("Session", "Version"));
    EXPECT_FALSE(store->ReadString("Session", "Version"));
    EXPECT_EQ(store->ReadString("Session", "Session-only"), "1a2b ");
    // Deleting a value that is not there, or a section already deleted, still succeeds.
    EXPECT_TRUE(store->DeleteValue("Session", "Never written"));

    ASSERT_TRUE(store->DeleteSection("Session"));
    EXPECT_TRUE(store->DeleteSection("Session"));
    store.reset();
    const auto again = open();
    EXPECT_FALSE(again->ReadString("Session", "Session-only"));
    EXPECT_FALSE(again->ReadBinary("Session", "Show-Time"));
    EXPECT_EQ(again->ReadString("Other", "Version"), "kept");
}

// Contains, CopyValue and SameValue are checked on a string, an empty string and binary data, each
// copied into another section.
TEST_P(SettingsContract, AValueIsFoundCopiedAndComparedAsItIs)
{
    const Bytes blob{0x00, 0xFF, 0x41, 0x42};
    ASSERT_TRUE(store->WriteString("Session", "Version", "0.1.0.0"));
    ASSERT_TRUE(store->WriteString("Session", "Empty", ""));
    ASSERT_TRUE(store->WriteBinary("Session", "Data", blob));
    ASSERT_TRUE(store->WriteString("Session", "Letters", "AB"));
    ASSERT_TRUE(store->WriteBinary("Session", "Bytes", Bytes{0x41, 0x42}));

    for (const char* name : {"Version", "Empty", "Data"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(store->Contains("Session", name));
        EXPECT_FALSE(store->Contains("Aside", name));
        EXPECT_TRUE(store->CopyValue("Session", name, "Aside", name));
        EXPECT_TRUE(store->SameValue("Session", name, "Aside", name));
    }
    EXPECT_FALSE(store->Contains("Session", "Absent"));
    // Copying a missing value fails and creates nothing at the destination.
    EXPECT_FALSE(store->CopyValue("Session", "Absent", "Aside", "Absent"));
    EXPECT_FALSE(store->Contains("Aside", "Absent"));

    const struct {
        const char* name;
        const char* other;
    } different[] = {
        {"Version", "Data"},
        {"Letters", "Bytes"},  // the same bytes, of another kind
        {"Absent", "Absent"},
        {"Version", "Absent"},
    };
    // Equal bytes of different kinds differ, and a missing value is not the same as anything, even
    // another missing one.
    for (const auto& pair : different)
        EXPECT_FALSE(store->SameValue("Session", pair.name, "Session", pair.other)) << pair.name << " " << pair.other;

    store.reset();
    const auto again = open();
    EXPECT_EQ(again->ReadString("Aside", "Version"), "0.1.0.0");
    EXPECT_EQ(again->ReadString("Aside", "Empty"), "");
    EXPECT_EQ(again->ReadBinary("Aside", "Data"), blob);
    // The copied binary value is still binary after a reopen and does not read as a string.
    EXPECT_FALSE(again->ReadString("Aside", "Data"));
}

TEST_P(SettingsContract, TextThatIsNotUtf8IsRefused)
{
    ASSERT_TRUE(store->WriteString("Session", "LogFileLocation", "/old"));
    const std::string refused[] = {"\xB0", "caf\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80"};
    // Each text is malformed UTF-8; after every refusal the earlier value still reads back.
    for (const std::string& text : refused) {
        EXPECT_FALSE(store->WriteString("Session", "LogFileLocation", text));
        EXPECT_EQ(store->ReadString("Session", "LogFileLocation"), "/old");
    }
    // Well-formed multibyte text is accepted.
    EXPECT_TRUE(store->WriteString("Session", "LogFileLocation", "\xC2\xB0 \xE2\x82\xAC \xF0\x9F\x9A\xA2"));
}

// Only the in-memory store is tested where the Qt backend is not built.
std::vector<std::string> Backends()
{
    std::vector<std::string> names{"memory"};
#ifdef KEELSIGHT_WITH_QT
    names.emplace_back("qsettings");
#endif
    return names;
}

INSTANTIATE_TEST_SUITE_P(Backends, SettingsContract, ::testing::ValuesIn(Backends()),
                         [](const auto& info) { return info.param; });

TEST(InMemorySettings, FailingWritesChangeNothing)
{
    platform::InMemorySettingsStore store;
    ASSERT_TRUE(store.WriteString("Session", "Version", "1"));
    // With failing writes on, every write and delete returns false and the one stored value stays
    // as it was.
    store.FailWrites(true);
    EXPECT_FALSE(store.WriteString("Session", "Version", "2"));
    EXPECT_FALSE(store.WriteBinary("Session", "Data", Bytes{1}));
    EXPECT_FALSE(store.DeleteValue("Session", "Version"));
    EXPECT_FALSE(store.DeleteSection("Session"));
    EXPECT_EQ(store.ReadString("Session", "Version"), "1");
    EXPECT_EQ(store.ValueCount(), 1u);
}

// Scoped stores nest: each restores the store that was current before it, and none is current
// outside them.
TEST(CurrentSettings, ScopedStoreIsInstalledAndTheOldOneComesBack)
{
    platform::InMemorySettingsStore outer;
    platform::InMemorySettingsStore inner;
    EXPECT_EQ(platform::CurrentSettingsStore(), nullptr);
    {
        platform::ScopedSettingsStore first(outer);
        {
            platform::ScopedSettingsStore second(inner);
            EXPECT_EQ(platform::CurrentSettingsStore(), &inner);
        }
        EXPECT_EQ(platform::CurrentSettingsStore(), &outer);
    }
    EXPECT_EQ(platform::CurrentSettingsStore(), nullptr);
}

#ifdef KEELSIGHT_WITH_QT
TEST(QtSettings, AWriteTheFileCannotTakeIsReported)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A folder where the file should be: no one, not even the superuser, can write it as a file.
    platform::QtSettingsStore store(folder.path());
    // The path is the temporary folder itself, so the write fails.
    EXPECT_FALSE(store.WriteString("Session", "Version", "1"));
}

TEST(QtSettings, AFileThatCannotBeReadIsPutAsideWholeAndSavesGoToAFreshOne)
{
    const struct {
        const char* name;
        std::string damaged;
    } cases[] = {
        {"bytes that are no text", std::string("\xFF\xFE\x00\x01\x9C\x00\x00\x07random bytes", 20)},
        {"a line without an equals sign", "a line without an equals sign\n"},
        {"a section header cut short", "[Session\nVersion=1\n"},
        // QSettings reads these without a fault, each losing keys into one value.
        {"a quoted value cut with keys and a section below",
         "[Session]\nData=\"@ByteArray(\\x2\\0\\0,\nLogFileLocation=/home/anna/logs\nVersion=0.1.0.0\n"
         "[Session.damaged]\nData=\"@ByteArray(\\x1,)\"\n"},
        {"a quoted value cut at the end of the file", "[Session]\nLogFileLocation=/home/anna/logs\nData=\"@ByteA"},
        {"a line continued onto a key", "[Session]\nSession-only=1a2b\\\nLogFileLocation=/home/anna/logs\n"},
    };
    // Each case is a file QSettings either cannot read or reads with keys lost; opening the store
    // must put it aside whole under the .damaged name and let the write start a fresh file.
    for (const auto& [name, damaged] : cases) {
        SCOPED_TRACE(name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString file = folder.filePath(QStringLiteral("keelsight.conf"));
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(damaged.data(), static_cast<qint64>(damaged.size()));
        }
        {
            platform::QtSettingsStore store(file);
            EXPECT_TRUE(store.WriteString("Session", "Version", "0.1.0.0")) << store.LastFailure();
            EXPECT_EQ(store.DamagedCopy(), (file + ".damaged").toStdString());
        }
        QFile copy(file + ".damaged");
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        // The copy holds the damaged bytes exactly.
        EXPECT_EQ(copy.readAll().toStdString(), damaged);
        const platform::QtSettingsStore again(file);
        EXPECT_EQ(again.ReadString("Session", "Version"), "0.1.0.0");
        // Nothing from the damaged file is carried into the new one, and a reopen finds no damage.
        EXPECT_FALSE(again.Contains("Session", "LogFileLocation"));
        EXPECT_EQ(again.DamagedCopy(), "");
    }
}

// Quotes, backslashes, line ends and the characters that end or split a value, in names and values.
TEST(QtSettings, AFileAsQSettingsWritesItIsNeverPutAside)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("keelsight.conf"));
    // Every byte value, from 0 to 255, in a binary value.
    Bytes everyByte(256);
    for (std::size_t i = 0; i < everyByte.size(); ++i)
        everyByte[i] = static_cast<uint8_t>(i);
    const std::string texts[] = {
        "\"quoted\" and \\back\\slashes\\", "a;b=c,d", " spaces around ", "two\nlines\r\nand\ta tab",
        "ends in a backslash\\", "\"", "@ByteArray(not one", "; not a comment",
    };
    const std::string section = "Sec\"t;o=n [x]";
    {
        platform::QtSettingsStore store(file);
        ASSERT_TRUE(store.WriteBinary(section, "K \"x\\", everyByte)) << store.LastFailure();
        for (std::size_t i = 0; i < std::size(texts); ++i)
            ASSERT_TRUE(store.WriteString("Session", "Text" + std::to_string(i), texts[i])) << store.LastFailure();
    }
    const platform::QtSettingsStore again(file);
    EXPECT_EQ(again.DamagedCopy(), "");
    EXPECT_EQ(again.ReadBinary(section, "K \"x\\"), everyByte);
    for (std::size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(again.ReadString("Session", "Text" + std::to_string(i)), texts[i]) << i;
}

// Each start finds a new damage, and its copy takes the next free name, .damaged, then .damaged.2,
// then .damaged.3, so earlier copies are never overwritten.
TEST(QtSettings, ACopyPutAsideAtAnEarlierStartIsKeptWhenTheFileIsDamagedAgain)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("keelsight.conf"));
    const std::string damaged[] = {"first damage\n", "second damage\n", "third damage\n"};
    const QString copies[] = {file + ".damaged", file + ".damaged.2", file + ".damaged.3"};
    for (int i = 0; i < 3; ++i) {
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(damaged[i].data(), static_cast<qint64>(damaged[i].size()));
        }
        // Only constructing the store is needed; it puts the file aside without any write.
        const platform::QtSettingsStore store(file);
        EXPECT_EQ(store.DamagedCopy(), copies[i].toStdString());
    }
    for (int i = 0; i < 3; ++i) {
        QFile copy(copies[i]);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << copies[i].toStdString();
        EXPECT_EQ(copy.readAll().toStdString(), damaged[i]);
    }
}

// A regular file stands where a folder of the path should be, so the write fails and LastFailure
// gives the system's text for it.
TEST(QtSettings, ARefusedWriteSaysWhereAndWhy)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile blocker(folder.filePath(QStringLiteral("a file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString file = folder.filePath(QStringLiteral("a file/keelsight.conf"));
    platform::QtSettingsStore store(file);
    EXPECT_FALSE(store.WriteString("Session", "Version", "1"));
    EXPECT_EQ(store.Location(), file.toStdString());
    EXPECT_EQ(store.LastFailure(), "Not a directory");
    EXPECT_EQ(store.DamagedCopy(), "");
}

// What a store made in `body` saw, told by a process of its own that gives up the superuser's rights
// first (as a user's program runs without them), so that a file's permissions hold for it. Each
// line of the answer is one thing seen.
std::vector<std::string> SeenByAnOrdinaryUser(const std::function<QStringList()>& body)
{
    int channel[2];
    if (pipe(channel) != 0)
        return {"no pipe"};
    const pid_t child = fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(2);
        const QByteArray answer = body().join(QLatin1Char('\n')).toUtf8();
        _exit(write(channel[1], answer.data(), static_cast<size_t>(answer.size())) == answer.size() ? 0 : 3);
    }
    // The parent closes its write end, so read sees end of file once the child exits. If fork
    // failed, child is negative, read ends at once and the failure message is returned.
    close(channel[1]);
    QByteArray answer;
    char buffer[512];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<qsizetype>(n));
    close(channel[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {"the ordinary user's process failed"};
    std::vector<std::string> seen;
    for (const QString& line : QString::fromUtf8(answer).split(QLatin1Char('\n')))
        seen.push_back(line.toStdString());
    return seen;
}

// The folder is open to all and the file's mode is 0, so only the file's permission keeps the
// child out; even a user who is not the superuser but owns the file is refused by mode 0.
TEST(QtSettings, AFileTheUserMayNotReadIsLeftAsItIsSaidAndNeverWrittenOver)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder is anyone's, so nothing but the file's own permission keeps the store from it.
    ASSERT_EQ(chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
    const QString file = folder.filePath(QStringLiteral("keelsight.conf"));
    const QByteArray stored("[Session]\nVersion=0.1.0.0\n");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(stored);
    }
    ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0), 0);

    const std::vector<std::string> seen = SeenByAnOrdinaryUser([&file] {
        platform::QtSettingsStore store(file);
        const bool wrote = store.WriteString("Session", "Version", "9.9.9.9");
        const bool deleted = store.DeleteSection("Session");
        // The five answers are the damaged copy, the read failure, whether a value is seen,
        // whether any write took effect, and the last failure.
        return QStringList{QString::fromStdString(store.DamagedCopy()), QString::fromStdString(store.ReadFailure()),
                           store.ReadString("Session", "Version") ? QStringLiteral("a value") : QStringLiteral("none"),
                           wrote || deleted ? QStringLiteral("written") : QStringLiteral("refused"),
                           QString::fromStdString(store.LastFailure())};
    });
    ASSERT_EQ(seen.size(), 5u) << seen.front();
    EXPECT_EQ(seen[0], "") << "put aside as damaged";
    EXPECT_EQ(seen[1], "Permission denied");
    EXPECT_EQ(seen[2], "none");
    EXPECT_EQ(seen[3], "refused");
    EXPECT_EQ(seen[4], "it could not be read at start (Permission denied)");

    // Readable again, the file must hold its original bytes, and the folder no other entry such as
    // a damaged copy.
    ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0600), 0);
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll().toStdString(), stored.toStdString());
    const QStringList entries = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(entries.join(QLatin1Char(' ')).toStdString(), "keelsight.conf");
}

// The store the program starts with, its files (the user's and the system's) moved into a folder
// of the test's own.
class ProgramSettingsStore : public ::testing::Test {
protected:
    // The application name is saved and set, and ScopedEnvironment points both XDG variables into
    // the test folder. The environment member is destroyed before folder, so the variables are
    // restored before the folder is removed.
    ProgramSettingsStore() : m_previousName(QCoreApplication::applicationName())
    {
        QCoreApplication::setApplicationName(QStringLiteral("keelsight"));
        m_environment.Set("XDG_CONFIG_HOME", user.toStdString());
        m_environment.Set("XDG_CONFIG_DIRS", system.toStdString());
        QDir().mkpath(user + QStringLiteral("/Zelvane"));
        QDir().mkpath(system + QStringLiteral("/Zelvane"));
    }
    ~ProgramSettingsStore() override { QCoreApplication::setApplicationName(m_previousName); }

    // An ASSERT here ends only this helper, not the calling test.
    static void Write(const QString& file, const QByteArray& bytes)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }
    static std::string Read(const QString& file)
    {
        QFile in(file);
        // A marker that no file content used in these tests equals.
        return in.open(QIODevice::ReadOnly) ? in.readAll().toStdString() : "(missing)";
    }

    QTemporaryDir folder;
    const QString user = folder.filePath(QStringLiteral("user"));
    const QString system = folder.filePath(QStringLiteral("system"));
    const QString own = user + QStringLiteral("/Zelvane/keelsight.conf");
    // The files QSettings would read after the program's own, for the organisation and the system.
    const QString others[3] = {user + QStringLiteral("/Zelvane.conf"),
                               system + QStringLiteral("/Zelvane/keelsight.conf"),
                               system + QStringLiteral("/Zelvane.conf")};

private:
    QString m_previousName;
    testing_support::ScopedEnvironment m_environment;
};

TEST_F(ProgramSettingsStore, IsTheFileUnderTheOrganisationAndTheApplicationsName)
{
    const platform::QtSettingsStore store;
    EXPECT_EQ(store.FileName().toStdString(), own.toStdString());
}

// Only the other files are damaged; across two starts the store must neither put aside nor report
// a failure for its own sound file, and every file must stay as written.
TEST_F(ProgramSettingsStore, ADamagedFileThatIsNotTheProgramsOwnNeverPutsItsOwnAside)
{
    const QByteArray session("[Session]\nVersion=0.1.0.0\n");
    const QByteArray damaged("[Session\nVersion=1\n");
    Write(own, session);
    for (const QString& other : others)
        Write(other, damaged);
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        platform::QtSettingsStore store;
        EXPECT_EQ(store.DamagedCopy(), "");
        EXPECT_EQ(store.ReadFailure(), "");
        EXPECT_EQ(store.ReadString("Session", "Version"), "0.1.0.0");
    }
    EXPECT_EQ(Read(own), session.toStdString());
    for (const QString& other : others)
        EXPECT_EQ(Read(other), damaged.toStdString()) << other.toStdString();
    EXPECT_FALSE(QFile::exists(own + QStringLiteral(".damaged")));
}

// Values in the other files must not be read, and after a write the store's own file holds only
// the value written.
TEST_F(ProgramSettingsStore, ReadsNoValueFromAnotherFile)
{
    for (const QString& other : others)
        Write(other, "[Session]\nVersion=0.1.0.0\nLogFileLocation=/elsewhere\n");
    platform::QtSettingsStore store;
    EXPECT_FALSE(store.ReadString("Session", "Version"));
    EXPECT_FALSE(store.ReadString("Session", "LogFileLocation"));
    ASSERT_TRUE(store.WriteString("Session", "Version", "0.2.0.0")) << store.LastFailure();
    EXPECT_EQ(Read(own), "[Session]\nVersion=0.2.0.0\n");
}

// A named pipe at each of the other paths makes any attempt to read one block, which shows if the
// store opens them.
TEST_F(ProgramSettingsStore, OpensNoOtherFileOnTheWayToItsOwn)
{
    const QByteArray session("[Session]\nVersion=0.1.0.0\n");
    Write(own, session);
    // A named pipe blocks whoever opens it to read until someone opens it to write.
    for (const QString& other : others)
        ASSERT_EQ(mkfifo(QFile::encodeName(other).constData(), 0600), 0) << other.toStdString();

    // The store is made on another thread so that the main thread can free any pipe it blocks on.
    std::future<std::string> started = std::async(std::launch::async, [] {
        const platform::QtSettingsStore store;
        return store.ReadString("Session", "Version").value_or("(none)");
    });
    // Whatever pipe the start waits on is let go (and noted), so that the test fails rather than hangs.
    std::vector<std::string> waitedOn;
    const bool ended = testing_support::WaitFor([&] {
        for (const QString& other : others) {
            // A non-blocking open for writing succeeds only while something has the pipe open for
            // reading, so success means the start opened it. Closing the writer then lets that
            // read end.
            const int writer = open(QFile::encodeName(other).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                waitedOn.push_back(other.toStdString());
                close(writer);
            }
        }
        // A zero wait only polls whether the start has finished.
        return started.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
    });
    ASSERT_TRUE(ended) << "the start never ended";
    EXPECT_EQ(started.get(), "0.1.0.0");
    EXPECT_EQ(waitedOn, std::vector<std::string>{});
    EXPECT_EQ(Read(own), session.toStdString());
}

// Two ways of damaging the store's own file, each with no other file, sound other files or damaged
// ones; in every combination the store's own file must be put aside and replaced.
TEST_F(ProgramSettingsStore, ItsOwnFileIsJudgedAloneWhateverFilesAreBesideIt)
{
    const QByteArray damagedFiles[] = {"[Session]\nVersion=0.1.0.0\n[Broken", "a line without an equals sign\n"};
    const struct {
        const char* name;
        QByteArray others;  // empty: no other file
    } besides[] = {
        {"no other file", {}},
        {"sound files", "[Session]\nLogFileLocation=/elsewhere\n"},
        {"damaged files", "[Session\nVersion=1\n"},
    };
    for (const auto& beside : besides) {
        for (const QByteArray& damaged : damagedFiles) {
            SCOPED_TRACE(std::string(beside.name) + ": " + damaged.toStdString());
            for (const QString& other : others) {
                QFile::remove(other);
                if (!beside.others.isEmpty())
                    Write(other, beside.others);
            }
            // The earlier copy is removed so that this case's copy again takes the plain .damaged
            // name, not a numbered one.
            QFile::remove(own + QStringLiteral(".damaged"));
            Write(own, damaged);
            {
                platform::QtSettingsStore store;
                EXPECT_EQ(store.DamagedCopy(), (own + QStringLiteral(".damaged")).toStdString());
                EXPECT_TRUE(store.WriteString("Session", "Version", "0.2.0.0")) << store.LastFailure();
            }
            EXPECT_EQ(Read(own + QStringLiteral(".damaged")), damaged.toStdString());
            EXPECT_EQ(Read(own), "[Session]\nVersion=0.2.0.0\n");
        }
    }
}

// The settings file and the port map, with the ports folder beside it, follow one configuration home.
TEST_F(ProgramSettingsStore, IsInTheConfigurationHomeThePortMapIsIn)
{
    // A second ScopedEnvironment restores HOME and XDG_CONFIG_HOME after the cases, which change
    // them.
    testing_support::ScopedEnvironment environment;
    // Unset so that only XDG_CONFIG_HOME and HOME vary between the cases.
    environment.Unset("KEELSIGHT_PORTS_DIR");
    const std::string home = folder.filePath(QStringLiteral("home")).toStdString();
    const std::string homeConfig = home + "/.config";
    const std::optional<std::string> notSet;
    const struct {
        const char* name;
        std::optional<std::string> configHome;
        std::optional<std::string> home;
        // An absolute XDG_CONFIG_HOME is used with any trailing slash dropped; a missing, empty or
        // relative one falls back to HOME/.config, and a missing, empty or relative HOME then
        // gives no location.
        std::string expected;  // empty: none
    } cases[] = {
        {"absolute", user.toStdString(), home, user.toStdString()},
        {"absolute, with a slash after it", user.toStdString() + "/", home, user.toStdString()},
        {"absolute, with no HOME", user.toStdString(), notSet, user.toStdString()},
        {"not set", notSet, home, homeConfig},
        {"empty", "", home, homeConfig},
        {"relative", "rel/cfg", home, homeConfig},
        {"relative, with no HOME", "rel/cfg", notSet, ""},
        {"not set, with no HOME", notSet, notSet, ""},
        {"not set, with an empty HOME", notSet, "", ""},
        {"not set, with a relative HOME", notSet, "rel/home", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [variable, value] : {std::pair{"XDG_CONFIG_HOME", c.configHome}, std::pair{"HOME", c.home}}) {
            if (value)
                environment.Set(variable, *value);
            else
                environment.Unset(variable);
        }
        const std::string zelvane = c.expected + "/Zelvane";
        const platform::QtSettingsStore store;
        // With no configuration home, the settings file, the port map and the ports folder are all
        // empty.
        EXPECT_EQ(store.Location(), c.expected.empty() ? "" : zelvane + "/keelsight.conf");
        EXPECT_EQ(platform::PortMapFile(), c.expected.empty() ? "" : zelvane + "/serial-ports.map");
        EXPECT_EQ(platform::PortsFolder(), c.expected.empty() ? "" : zelvane + "/ports");
    }
}

// The file holds values of kinds the store reads as neither string nor binary; they must still
// count as present, and a copy must keep the kind and value QSettings gives them.
TEST(QtSettings, AValueOfNoKindTheStoreReadsIsThereAndIsCopiedAsItIs)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("keelsight.conf"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("[Session]\nList=two, parts\nRect=@Rect(1 2 3 4)\nNothing=@Invalid()\n");
    }
    for (const char* name : {"List", "Rect", "Nothing"}) {
        SCOPED_TRACE(name);
        {
            platform::QtSettingsStore store(file);
            EXPECT_FALSE(store.ReadString("Session", name));
            EXPECT_FALSE(store.ReadBinary("Session", name));
            EXPECT_TRUE(store.Contains("Session", name));
            ASSERT_TRUE(store.CopyValue("Session", name, "Aside", name)) << store.LastFailure();
        }
        const platform::QtSettingsStore again(file);
        EXPECT_TRUE(again.SameValue("Session", name, "Aside", name));
        const QSettings raw(file, QSettings::IniFormat);
        const QVariant stored = raw.value(QStringLiteral("Session/") + name);
        const QVariant aside = raw.value(QStringLiteral("Aside/") + name);
        EXPECT_EQ(aside.metaType(), stored.metaType());
        EXPECT_EQ(aside, stored);
    }
    const platform::QtSettingsStore store(file);
    // Two such values of different kinds are not the same.
    EXPECT_FALSE(store.SameValue("Session", "List", "Session", "Rect"));
}

// Values written to a section appear in the raw file under a group of that name, and in no other
// group.
TEST(QtSettings, ValuesAreInTheNamedSection)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("keelsight.conf"));
    {
        platform::QtSettingsStore store(file);
        ASSERT_TRUE(store.WriteString("Session", "Version", "0.1.0.0"));
        ASSERT_TRUE(store.WriteInteger("Session", "Count", 3));
    }
    QSettings raw(file, QSettings::IniFormat);
    EXPECT_EQ(raw.childGroups(), QStringList{QStringLiteral("Session")});
    EXPECT_EQ(raw.value(QStringLiteral("Session/Version")).toString(), QStringLiteral("0.1.0.0"));
    EXPECT_EQ(raw.value(QStringLiteral("Session/Count")).toInt(), 3);
}
#endif

}  // namespace
