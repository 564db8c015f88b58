// The session through the application over the fake library: what the main window's close stores
// for each answer to the exit question, what the next start restores, and starts from stored
// sessions that are foreign, incomplete or corrupt, which all come up cleanly.
#include "platform/qt/qt_settings_store.h"
#include "tests/support/scoped_environment.h"
#include "tests/session_codec/session_values.h"
#include "tests/ui/support/app_fixture.h"
#include "tests/ui/support/section_sizes.h"
#include "ui/common/settings_keys.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/comms_bar.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/port_combo_box.h"
#include "ui/frame/status_panes.h"
#include "ui/frame/tabbed_view.h"
#include "ui/session/session.h"
#include "ui/views/conn_view.h"
#include "ui/views/datalist/data_view.h"
#include "zcomms_errors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QMdiArea>
#include <QSettings>
#include <QSplitter>
#include <QTableView>

#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

// Rectangles in failures as their corner and size.
void PrintTo(const QRect& rect, std::ostream* os)
{
    *os << "(" << rect.x() << ", " << rect.y() << ") " << rect.width() << " x " << rect.height();
}

namespace {

namespace fs = std::filesystem;
using ui::LastWishAnswer;
namespace settings = ui::settings;
using ui::session::ConnFrameSession;
using ui::session::Session;
using ui::session::WindowPlacement;
using ui_test::Placement;
using ui_test::WithInt32;

// A default-constructed answer; the cases below treat it as YES, with the session saved and
// automatic saving left off.
LastWishAnswer Yes()
{
    return {};
}
// Differs from Yes() only in remember. Clearing it gives the NO answer, which the cases expect to
// delete the whole Session section.
LastWishAnswer No()
{
    LastWishAnswer answer;
    answer.remember = false;
    return answer;
}
// YES with the box ticked: the close saves and turns automatic saving on, so the next close asks
// no question.
LastWishAnswer TickedYes()
{
    LastWishAnswer answer;
    answer.autoRemember = true;
    return answer;
}
// The exit question's close button. The cases expect this to neither save nor delete, even when
// other fields of the answer are set.
LastWishAnswer Closed()
{
    LastWishAnswer answer;
    answer.closedWithoutChoice = true;
    return answer;
}

// Gives each test its own ports folder and configuration home inside the fixture's temporary
// folder, with COM3 and COM5 present. Tests restart the application with Start() and end each run
// with Close(), so one test can save and then restore several times.
class SessionTest : public ui_test::AppFixture {
protected:
    SessionTest()
    {
        const std::string root = folder.path().toStdString();
        // The ports folder holds one COM<n> entry per present port. The configuration home keeps
        // any settings file the default store writes inside the temporary folder.
        m_environment.Set("KEELSIGHT_PORTS_DIR", root + "/ports");
        m_environment.Set("XDG_CONFIG_HOME", root + "/config");
        fs::create_directories(root + "/ports");
        // Ports 3 and 5 are the two that TwoFrameSession names, so a restore of that session can
        // open both.
        Plug(3);
        Plug(5);
    }

    // Makes port N present: an empty device file, and a COM<n> link to it in the ports folder.
    // Calling it twice for one port throws, because create_symlink fails when the link already
    // exists.
    void Plug(int port)
    {
        const std::string root = folder.path().toStdString();
        const std::string device = root + "/dev/pty-" + std::to_string(port);
        // The device only has to exist; writing an empty string creates it, or truncates it if it
        // is already there.
        std::ofstream(device) << "";
        fs::create_symlink(device, root + "/ports/COM" + std::to_string(port));
    }

    void Start()
    {
        // The previous application is destroyed before MakeApp builds the next one, so two
        // instances never exist at the same time.
        app.reset();
        MakeApp();
        // Everything a start does is over when this call returns: the stored session is read,
        // frames are restored and ports are opened. The tests inspect all of this right after
        // Start().
        ASSERT_TRUE(app->InitInstance());
    }

    // Starts, answering the one message the start is to say, and gives that message (or how many
    // the start said, when that is not one).
    std::string StartSayingOneMessage()
    {
        // The answer is queued before the start, so a message shown during InitInstance can be
        // dismissed.
        prompts.AnswerMessage(ui::PromptAnswer::Ok);
        const qsizetype before = prompts.MessageTexts().size();
        Start();
        // Counting from `before` ignores messages that earlier starts left in the list.
        const qsizetype said = prompts.MessageTexts().size() - before;
        // If the count is not one, the count is returned in parentheses. A failing ASSERT_EQ then
        // shows how many messages came, rather than just a wrong text.
        return said == 1 ? prompts.MessageTexts().back().toStdString() : "(" + std::to_string(said) + " messages)";
    }

    // Closes the main window, answering the exit question when it is expected.
    void Close(std::optional<LastWishAnswer> answer)
    {
        // No answer is queued when none is given. This is used where automatic saving is on and
        // the close asks no question.
        if (answer)
            prompts.AnswerLastWish(*answer);
        app->MainFrame()->close();
    }

    // Starts on a saved session of one connection without a port, the main window and the
    // connection's window placed so.
    void StartPlaced(const WindowPlacement& main, const WindowPlacement& frame)
    {
        // Starts from the two-frame session, cut down to its first record.
        Session session = TwoFrameSession();
        session.frames.resize(1);
        // Port 0 is no port, so the restore makes no open call, and only the two placements
        // matter.
        session.frames[0].port = 0;
        session.mainPlacement = main;
        session.frames[0].placement = frame;
        // Clears whatever an earlier case of the same loop left in the section.
        settings.DeleteSection("Session");
        // The running version is stored because a session stored under another version starts like
        // a first start. StoredValuesThatHoldNoUsableSessionStartLikeAFirstStart shows this.
        Store(ui::session::EncodeSession(session), Version());
        Start();
    }

    // The stored blob's session; none without a blob or a session in it.
    std::optional<Session> SavedSession() const
    {
        const auto blob = settings.ReadBinary("Session", "Data");
        // No blob gives none, and so does a blob that DecodeSession cannot decode.
        return blob ? ui::session::DecodeSession(*blob) : std::nullopt;
    }

    // The saved session holds one connection, on this port at this rate.
    void ExpectOneSavedConnection(int port, int baud)
    {
        const std::optional<Session> saved = SavedSession();
        ASSERT_TRUE(saved);
        // The size is asserted before frames[0] is indexed, so a wrong count stops the test
        // instead of reading past the end.
        ASSERT_EQ(saved->frames.size(), 1u);
        EXPECT_EQ(saved->frames[0].port, port);
        EXPECT_EQ(saved->frames[0].baud, baud);
    }

    // The running program's version, as the application reads it at start.
    static std::string Version()
    {
        VexLib::FileVersion version;
        // A null module means the running program. The result is the value a save writes to
        // Session/Version, which several tests compare against.
        version.LoadFromModule(nullptr);
        return version.GetFileVersion();
    }

    // A stored session of this version with the blob given.
    void Store(const std::vector<uint8_t>& blob, const std::string& version)
    {
        // Version, log folder and blob are the values a save writes, so these three writes make
        // the section look like a save did it.
        settings.WriteString("Session", "Version", version);
        settings.WriteString("Session", "LogFileLocation", folder.path().toStdString());
        settings.WriteBinary("Session", "Data", blob);
    }

    // Shorthands for a frame's document and its message list view, the two things the tests query
    // and change most.
    static CNMEAConnDoc& Doc(const CNMEAConnFrame& frame) { return frame.GetDocument(); }
    static CDataView& Data(const CNMEAConnFrame& frame) { return *frame.FindView<CDataView>(); }

    // Gives every kept list's columns the widths base, base + 1, ...
    static void SetWidths(const CNMEAConnFrame& frame, int base)
    {
        // Only views that contain a table view are touched. With base 60, an eight-column list
        // gets 60 to 67, the widths TwoFrameSession stores for its first frame.
        for (CConnView* view : frame.Views()) {
            auto* list = view->findChild<QTableView*>();
            if (list == nullptr)
                continue;
            for (int i = 0; i < list->horizontalHeader()->count(); ++i)
                list->horizontalHeader()->resizeSection(i, base + i);
        }
    }

    // As a user drags the bar.
    static void SetSplit(CNMEAConnFrame& frame, int left)
    {
        QSplitter& splitter = frame.Splitter();
        // The right column gets what the left column and the handle leave. For example, a splitter
        // 800 wide with a 5-pixel handle and left 250 gives sizes {250, 545}.
        splitter.setSizes({left, splitter.width() - splitter.handleWidth() - left});
    }

    // The session that TwoConnectionsComeBackAsTheyWereLeft builds by hand. A placement is the
    // show state followed by left, top, right and bottom. So Placement(1, 10, 10, 510, 410) is a
    // normal window of 500 x 400 at (10, 10), and state 3 marks a maximised one.
    static Session TwoFrameSession()
    {
        Session session;
        session.desiredOperatingMode = 2;
        session.mainPlacement = Placement(1, 0, 0, 1000, 700);
        ConnFrameSession first;
        first.placement = Placement(1, 10, 10, 510, 410);
        // A list record is a column count followed by one width per column. Eight N2K columns here
        // and seven N183 columns in the second record match ColumnSetMode 1 and 2 in the restore
        // checks.
        first.dataView = {8, {60, 61, 62, 63, 64, 65, 66, 67}};
        first.splitLeft = 250;
        first.port = 3;
        first.baud = 115200;
        first.n2kColumns = true;
        // The second record copies the first, so it shares splitLeft 250. The corrupt-session test
        // relies on this when it checks the second frame's split.
        ConnFrameSession second = first;
        second.placement = Placement(3, 30, 40, 430, 340);
        second.dataView = {7, {70, 71, 72, 73, 74, 75, 76}};
        second.port = 5;
        second.baud = 38400;
        second.n2kColumns = false;
        session.frames = {first, second};
        return session;
    }

    std::vector<std::string> Opens() const
    {
        std::vector<std::string> opens;
        for (const std::string& call : ui_test::FakeLibrary().calls)
            if (call.rfind("Open ", 0) == 0)
                opens.push_back(call);
        return opens;
    }

private:
    testing_support::ScopedEnvironment m_environment;
};

TEST_F(SessionTest, TwoConnectionsComeBackAsTheyWereLeft)
{
    // A first start gives one connection frame.
    Start();
    ASSERT_EQ(app->m_connFrames.size(), 1u);
    CNMEAConnFrame& first = *app->m_connFrames[0];
    // Made normal first, so that the geometry set next is the normal place the capture sees. 500 x
    // 400 at (10, 10) becomes Placement(1, 10, 10, 510, 410).
    first.showNormal();
    first.setGeometry(10, 10, 500, 400);
    Doc(first).OpenPort(3);
    Data(first).SetN2KColumns();
    SetWidths(first, 60);
    SetSplit(first, 250);

    // A second frame for the other port, given a different rate, column set, widths and split, so
    // the two records cannot be confused.
    CNMEAConnFrame& second = *app->OnFileNewConnection();
    second.setGeometry(30, 40, 400, 300);
    Doc(second).SetBaudRate(38400);
    Doc(second).OpenPort(5);
    Data(second).SetN183Columns();
    SetWidths(second, 70);
    SetSplit(second, 120);
    // Maximised after its geometry is set. The saved placement keeps (30, 40, 430, 340) as its
    // normal place with state 3, which NormalGeometry checks after the restore.
    second.showMaximized();
    app->m_desiredOperatingMode = OPERATING_MODE_TRANSFER_NORMAL;
    app->MainFrame()->setGeometry(50, 60, 900, 700);

    // Captured before the close, so each restored frame can be compared field by field with its
    // own record.
    const ConnFrameSession firstBefore = ui::session::CaptureFrame(first);
    const ConnFrameSession secondBefore = ui::session::CaptureFrame(second);
    EXPECT_EQ(firstBefore.placement, Placement(1, 10, 10, 510, 410));
    EXPECT_EQ(secondBefore.placement, Placement(3, 30, 40, 430, 340));
    EXPECT_EQ(firstBefore.dataView.count, 8);
    EXPECT_EQ(secondBefore.dataView.count, 7);
    // The log view is never touched by the test; its five columns are whatever the view itself
    // shows.
    EXPECT_EQ(firstBefore.logView.count, 5);
    EXPECT_EQ(firstBefore.splitLeft, 250);

    Close(Yes());
    const auto blob = settings.ReadBinary("Session", "Data");
    ASSERT_TRUE(blob);
    // The blob is a 53-byte fixed part plus 244 bytes per connection: 53 + 2 x 244 = 541. One
    // connection gives 297 and nine give 2249, as later tests expect.
    EXPECT_EQ(blob->size(), 541u);
    EXPECT_EQ(settings.ReadString("Session", "Version"), Version());
    // Closing the main window removes every connection frame.
    EXPECT_TRUE(app->m_connFrames.empty());

    // Cleared so that only the restoring start's opens are compared.
    ui_test::FakeLibrary().calls.clear();
    Start();
    ASSERT_EQ(app->m_connFrames.size(), 2u);
    // Ports are opened in record order, each at its saved rate.
    EXPECT_EQ(Opens(), (std::vector<std::string>{"Open 3 115200", "Open 5 38400"}));
    CNMEAConnFrame& firstAfter = *app->m_connFrames[0];
    CNMEAConnFrame& secondAfter = *app->m_connFrames[1];
    EXPECT_EQ(ui::session::CaptureFrame(firstAfter), firstBefore);
    EXPECT_EQ(ui::session::CaptureFrame(secondAfter), secondBefore);
    EXPECT_TRUE(Doc(firstAfter).IsPortOpen());
    EXPECT_TRUE(Doc(secondAfter).IsPortOpen());
    EXPECT_TRUE(Doc(firstAfter).GetTitle().startsWith("COM3: "));
    // Mode 1 follows SetN2KColumns and mode 2 follows SetN183Columns, matching n2kColumns true and
    // false in the records.
    EXPECT_EQ(Data(firstAfter).ColumnSetMode(), 1);
    EXPECT_EQ(Data(secondAfter).ColumnSetMode(), 2);
    EXPECT_TRUE(secondAfter.isMaximized());
    EXPECT_EQ(secondAfter.NormalGeometry(), QRect(30, 40, 400, 300));
    // The frame that was maximised when saved is the one that comes back active.
    EXPECT_EQ(app->MainFrame()->ActiveFrame(), &secondAfter);
    EXPECT_EQ(app->m_desiredOperatingMode, OPERATING_MODE_TRANSFER_NORMAL);
    EXPECT_EQ(app->MainFrame()->geometry(), QRect(50, 60, 900, 700));
    // A plain YES leaves automatic saving off.
    EXPECT_FALSE(app->MainFrame()->m_autoSave);
    // Both ports opened, so the bar shows the open colour for the active frame's port.
    EXPECT_EQ(app->MainFrame()->m_wndCommsBar->PortColour(), ui::kPortOpen);
    Close(Yes());
}

// What a close leaves in the Session section: rewritten by a save, removed, or as it was before
// the close.
enum class Stored { Saved, Deleted, Untouched };

TEST_F(SessionTest, TheMainWindowsCloseDoesWhatTheExitQuestionDecides)
{
    // Each case starts from the same section written under another version, sets automatic saving,
    // closes with the given answer, and then checks the section and the flag.
    const struct {
        const char* name;
        bool autoSave;
        std::optional<LastWishAnswer> answer;  // none: no question expected
        Stored stored;
        bool autoSaveAfter;
    } cases[] = {
        {"YES saves, automatic saving stays off", false, Yes(), Stored::Saved, false},
        {"ticked and YES saves with automatic saving on", false, TickedYes(), Stored::Saved, true},
        {"NO deletes the whole section", false, No(), Stored::Deleted, false},
        {"the close button neither saves nor deletes", false, Closed(), Stored::Untouched, false},
        {"ticked and closed neither saves nor deletes", false,
         LastWishAnswer{true, true, true}, Stored::Untouched, false},
        {"automatic saving saves without asking", true, std::nullopt, Stored::Saved, true},
    };
    // Show-Time and Session-only are values that a save does not write. The Saved case checks that
    // they survive beside the rewritten values.
    const std::vector<uint8_t> showTime = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const auto& c : cases) {
        // The section is rebuilt each round: an older version, 53 zero bytes of data, and two
        // other values. Because of the older version, the start restores nothing from it.
        settings.DeleteSection("Session");
        settings.WriteString("Session", "Version", "an older version");
        settings.WriteBinary("Session", "Data", std::vector<uint8_t>(53, 0));
        settings.WriteString("Session", "Session-only", "1a2b ");
        settings.WriteBinary("Session", "Show-Time", showTime);
        Start();
        // Set after the start, so the flag does not depend on what the start read.
        app->MainFrame()->m_autoSave = c.autoSave;
        Close(c.answer);
        EXPECT_EQ(app->MainFrame()->m_autoSave, c.autoSaveAfter) << c.name;
        EXPECT_TRUE(app->m_connFrames.empty()) << c.name;
        switch (c.stored) {
        case Stored::Saved: {
            EXPECT_EQ(settings.ReadString("Session", "Version"), Version()) << c.name;
            EXPECT_EQ(settings.ReadString("Session", "LogFileLocation"), app->m_logDirectory) << c.name;
            const auto blob = settings.ReadBinary("Session", "Data");
            ASSERT_TRUE(blob) << c.name;
            // A first start's single frame: 53 + 244 = 297 bytes.
            ASSERT_EQ(blob->size(), 297u) << c.name;
            // Byte 8 of the fixed part follows the automatic-saving flag. It is 1 after a ticked
            // YES, or when saving was already automatic.
            EXPECT_EQ((*blob)[8], c.autoSaveAfter ? 1 : 0) << c.name;
            EXPECT_EQ(settings.ReadString("Session", "Session-only"), "1a2b ") << c.name;
            EXPECT_EQ(settings.ReadBinary("Session", "Show-Time"), showTime) << c.name;
            break;
        }
        // NO removes the whole section, including the values the save does not own.
        case Stored::Deleted: EXPECT_FALSE(settings.HasSection("Session")) << c.name; break;
        // Nothing was written: the older version and the 53 zero bytes are still there.
        case Stored::Untouched:
            EXPECT_EQ(settings.ReadString("Session", "Version"), "an older version") << c.name;
            EXPECT_EQ(settings.ReadBinary("Session", "Data"), std::vector<uint8_t>(53, 0)) << c.name;
            break;
        }
    }
}

TEST_F(SessionTest, AutomaticSavingChosenOnceSavesTheNextCloseWithoutAsking)
{
    Start();
    // A ticked YES saves with automatic saving on, and the next start reads that flag back.
    Close(TickedYes());
    Start();
    EXPECT_TRUE(app->MainFrame()->m_autoSave);
    EXPECT_EQ(app->MainFrame()->m_statusPanes != nullptr, true);
    // No answer is queued, because with automatic saving on the close asks no question.
    Close(std::nullopt);
    // Saved without being asked.
    EXPECT_TRUE(settings.ReadBinary("Session", "Data"));
}

TEST_F(SessionTest, AMaximisedMainWindowComesBackMaximisedOverItsNormalPlace)
{
    Start();
    app->MainFrame()->setGeometry(40, 50, 800, 600);
    app->MainFrame()->showMaximized();
    const Session saved = ui::session::CaptureSession(*app);
    // Maximising keeps the normal place: 800 x 600 at (40, 50) is saved as state 3 with corners
    // (40, 50) and (840, 650).
    EXPECT_EQ(saved.mainPlacement, Placement(3, 40, 50, 840, 650));
    Close(Yes());
    Start();
    EXPECT_TRUE(app->MainFrame()->isMaximized());
    // Comparing the whole placement checks both the maximised state and the normal place behind
    // it.
    EXPECT_EQ(ui::session::CaptureSession(*app).mainPlacement, saved.mainPlacement);
    // Closed without a choice, so the stored session stays for nothing that follows in this test.
    Close(Closed());
}

TEST_F(SessionTest, ALogFolderThatIsGoneIsSavedEmpty)
{
    Start();
    // A path inside the temporary folder that is never created.
    app->m_logDirectory = folder.path().toStdString() + "/gone";
    Close(Yes());
    // A log folder that no longer exists is written as an empty value, not as the stale path.
    EXPECT_EQ(settings.ReadString("Session", "LogFileLocation"), "");
}

TEST_F(SessionTest, ALogFolderWhoseNameIsNotUtf8IsSavedEmptyAndTheSessionStillSaved)
{
    Start();
    const std::string odd = folder.path().toStdString() + "/d\xE9p\xF4t";
    // The folder really exists, so only its name, not its absence, keeps it from being saved.
    ASSERT_TRUE(std::filesystem::create_directory(odd));
    app->m_logDirectory = odd;
    Close(Yes());
    // No message is shown: the name is dropped to an empty value, and the rest of the save goes
    // ahead.
    EXPECT_TRUE(prompts.MessageTexts().empty());
    EXPECT_EQ(settings.ReadString("Session", "LogFileLocation"), "");
    EXPECT_TRUE(settings.ReadBinary("Session", "Data"));
}

TEST_F(SessionTest, ARefusedSaveKeepsWhatWasStoredAndSaysSo)
{
    settings.WriteString("Session", "Version", "an older version");
    settings.WriteBinary("Session", "Data", std::vector<uint8_t>(53, 7));
    Start();
    // Writes are refused only for the close, and switched back on before the checks.
    settings.FailWrites(true);
    // The refused save shows a message, which needs an answer.
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    Close(Yes());
    settings.FailWrites(false);
    EXPECT_EQ(prompts.MessageTexts().back(),
              "The settings could not be saved to memory: writes are refused; those saved before are kept.");
    EXPECT_EQ(settings.ReadString("Session", "Version"), "an older version");
    // LogFileLocation was never stored before, and the refused save did not add it.
    EXPECT_FALSE(settings.ReadString("Session", "LogFileLocation"));
    // The earlier blob of 53 sevens is left exactly as it was.
    EXPECT_EQ(settings.ReadBinary("Session", "Data"), std::vector<uint8_t>(53, 7));
}

// The settings file a save leaves (a session, the log folder, a blob kept aside earlier), with the
// session blob's line cut in half: its closing quote and the rest of its line lost, every line below kept.
QByteArray SettingsFileCutInTheSessionsLine(const QString& scratch, const std::string& version,
                                            const std::vector<uint8_t>& blob)
{
    {
        // A real settings file at `scratch`, installed for the settings functions while this block
        // runs. Both objects go out of scope before the file is read below.
        platform::QtSettingsStore store(scratch);
        platform::ScopedSettingsStore installed(store);
        settings::WriteText(settings::kVersion, version);
        settings::WriteText(settings::kLogFileLocation, "/home/anna/logs");
        settings::WriteBinary(settings::kSessionData, blob);
        // Writes a value to the damaged-session section, so the file holds more than the session's
        // own values.
        store.WriteBinary(settings::kDamagedSessionSection, "Data", std::vector<uint8_t>{1, ',', 2});
    }
    // The file is read only after the block above has closed, when its store and installation have
    // gone out of scope.
    QFile in(scratch);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = in.readAll();
    // indexOf gives -1 when there is no Data line, and adding 1 makes that 0. Otherwise `line` is
    // the first character of the Data line.
    const qsizetype line = text.indexOf("\nData=\"@ByteArray(") + 1;
    const qsizetype end = text.indexOf('\n', line);
    // Either search failing gives an empty array; the test asserts that this never happens.
    if (line == 0 || end < 0)
        return {};
    // Keeps the first half of the line and removes the rest up to, but not including, its newline.
    // A 101-character line keeps 50 and loses 51, its closing quote among them; the lines below
    // stay as they were.
    return text.remove(line + (end - line) / 2, (end - line) - (end - line) / 2);
}

TEST_F(SessionTest, ADamagedSettingsFileIsKeptAsideSaidAndTheSessionIsSavedIntoAFreshOne)
{
    const struct {
        const char* name;
        QByteArray damaged;
    } cases[] = {
        {"bytes that are no settings", QByteArray("\xFF\xFE\x00\x01 random bytes \x9C\x07", 20)},
        {"the session's line cut in half",
         SettingsFileCutInTheSessionsLine(folder.path() + "/scratch.conf", Version(),
                                          ui::session::EncodeSession(TwoFrameSession()))},
    };
    // Numbers each case's file.
    int n = 0;
    for (const auto& [name, damaged] : cases) {
        SCOPED_TRACE(name);
        // Empty means the helper could not build its damaged file.
        ASSERT_FALSE(damaged.isEmpty());
        // A file of its own for each: QSettings keeps what it read of a path while its size and time stay.
        const QString file = folder.path() + QString("/keelsight-%1.conf").arg(++n);
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            // The damaged bytes are written raw, so the store meets them as it would a broken file
            // on disk.
            out.write(damaged);
        }
        {
            platform::QtSettingsStore store(file);
            platform::ScopedSettingsStore installed(store);
            // The start keeps the unreadable file aside as `.damaged`, starts on its defaults, and
            // says so with both paths in a single message.
            ASSERT_EQ(StartSayingOneMessage(), "The settings in " + file.toStdString() +
                                                   " could not be read. They are kept as " + file.toStdString() +
                                                   ".damaged, and the program starts with its defaults.");
            const qsizetype messagesBefore = prompts.MessageTexts().size();
            // The default start's one frame gets port 5, so the save has a connection to write.
            Doc(*app->m_connFrames.front()).OpenPort(5);
            Close(Yes());
            // The close adds no message: the save goes into a fresh file at the same path. If it
            // fails, the last message is printed.
            EXPECT_EQ(prompts.MessageTexts().size(), messagesBefore) << prompts.MessageTexts().back().toStdString();
        }
        QFile copy(file + ".damaged");
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        // The copy aside holds exactly the bytes that could not be read.
        EXPECT_EQ(copy.readAll(), damaged);
        const platform::QtSettingsStore again(file);
        // The fresh file reads back with this version and a blob.
        EXPECT_EQ(again.ReadString("Session", "Version"), Version());
        EXPECT_TRUE(again.ReadBinary("Session", "Data"));
    }
}

TEST_F(SessionTest, ASettingsFileThatCannotBeReadIsSaidWithWhyAndTheProgramRunsOnItsDefaults)
{
    // The fake store reports this reason when the start reads it, and the message quotes the
    // reason.
    settings.FailReadAtStart("Permission denied");
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    Start();
    // One message only, and the program still comes up with the default single frame.
    ASSERT_EQ(prompts.MessageTexts().size(), 1);
    EXPECT_EQ(prompts.MessageTexts().back(), "The settings in memory cannot be read (Permission denied). The program "
                                             "starts with its defaults and leaves that file as it is.");
    ASSERT_EQ(app->m_connFrames.size(), 1u);
    // The store that could not be read also refuses writes. The save therefore adds a second
    // message saying the earlier values are kept.
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    Close(Yes());
    ASSERT_EQ(prompts.MessageTexts().size(), 2);
    EXPECT_EQ(prompts.MessageTexts().back(),
              "The settings could not be saved to memory: writes are refused; those saved before are kept.");
}

TEST_F(SessionTest, NineConnectionsAreSavedWholeAndAllComeBack)
{
    Start();
    // Eight more on top of the first start's one, nine frames in all.
    for (int i = 1; i < 9; ++i)
        ASSERT_TRUE(app->OnFileNewConnection());
    // Only the last frame gets a port, so its open after the restore shows that the ninth record
    // was read.
    Doc(*app->m_connFrames[8]).OpenPort(5);
    Close(Yes());
    const auto blob = settings.ReadBinary("Session", "Data");
    ASSERT_TRUE(blob);
    // 53 + 9 x 244 = 2249.
    EXPECT_EQ(blob->size(), 2249u);
    Start();
    ASSERT_EQ(app->m_connFrames.size(), 9u);
    EXPECT_TRUE(Doc(*app->m_connFrames[8]).IsPortOpen());
    EXPECT_EQ(Doc(*app->m_connFrames[8]).Port(), 5);
    Close(Yes());
}

// What a start from the stored values shows.
struct StartSeen {
    std::size_t frames = 0;
    bool firstMaximised = false;
    std::string logDirectory;
};

TEST_F(SessionTest, StoredValuesThatHoldNoUsableSessionStartLikeAFirstStart)
{
    const std::vector<uint8_t> good = ui::session::EncodeSession(TwoFrameSession());
    // The first `size` bytes of the good blob. cut(52) is one byte short of the 53-byte fixed
    // part; cut(153) keeps 100 bytes of the first record.
    auto cut = [&](std::size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(size)); };
    // Where the log folder points when nothing usable names one.
    const std::string documents = folder.path().toStdString() + "/Documents";
    // Store writes the temporary folder as LogFileLocation. A case whose stored version matches
    // takes that folder even when its session cannot be used.
    const std::string stored = folder.path().toStdString();
    const struct {
        const char* name;
        std::function<void()> store;
        std::string logDirectory;
        bool said = false;  // the stored session could not be read whole
    } cases[] = {
        {"nothing stored", [] {}, documents},
        {"another version", [&] { Store(good, "9.9.9.9"); }, documents},
        {"no version", [&] {
             // Written and then removed, so the section has a log folder and a blob but no
             // version. Like another version, this starts on the defaults, without a message.
             Store(good, "");
             settings.DeleteValue("Session", "Version");
         }, documents},
        {"no data: only the log folder", [&] {
             Store(good, Version());
             // A matching version and a log folder with no blob: the folder is taken, nothing is
             // said, and no frame comes from the store.
             settings.DeleteValue("Session", "Data");
         }, stored},
        {"shorter than its fixed part", [&] { Store(cut(52), Version()); }, stored, true},
        {"the first record cut short", [&] { Store(cut(53 + 100), Version()); }, stored, true},
        {"a negative frame count", [&] { Store(WithInt32(good, 4, -3), Version()); }, stored, true},
        {"a text where the blob should be", [&] {
             Store(good, Version());
             // A string where the blob should be counts as a damaged session: it is said and kept
             // aside.
             settings.WriteString("Session", "Data", "this is not a session");
         }, stored, true},
        {"an empty text where the blob should be", [&] {
             Store(good, Version());
             settings.WriteString("Session", "Data", "");
         }, stored, true},
    };
    for (const auto& c : cases) {
        // Both sections are cleared each round, so an earlier case's copy cannot pass for this
        // one's.
        settings.DeleteSection("Session");
        settings.DeleteSection("Session.damaged");
        c.store();
        // An answer is queued only where a message is expected.
        if (c.said)
            prompts.AnswerMessage(ui::PromptAnswer::Ok);
        const qsizetype messagesBefore = prompts.MessageTexts().size();
        Start();
        if (c.said) {
            ASSERT_EQ(prompts.MessageTexts().size(), messagesBefore + 1) << c.name;
            EXPECT_EQ(prompts.MessageTexts().back(),
                      "The session saved in memory could not be read whole; no connection came back. What was "
                      "stored is kept in its section [Session.damaged] as \"Data\".")
                << c.name;
            // The copy aside is compared with the stored value both as bytes and as text, so it
            // holds the same thing whichever kind the case wrote.
            EXPECT_EQ(settings.ReadBinary("Session.damaged", "Data"), settings.ReadBinary("Session", "Data")) << c.name;
            EXPECT_EQ(settings.ReadString("Session.damaged", "Data"), settings.ReadString("Session", "Data")) << c.name;
        } else {
            EXPECT_EQ(prompts.MessageTexts().size(), messagesBefore) << c.name;
        }
        // Whatever was stored, the start ends like a first start: one maximised, untitled frame,
        // the default mode, and no port opened.
        ASSERT_EQ(app->m_connFrames.size(), 1u) << c.name;
        EXPECT_TRUE(app->m_connFrames[0]->isMaximized()) << c.name;
        EXPECT_EQ(Doc(*app->m_connFrames[0]).GetTitle(), "NMEA Connection") << c.name;
        EXPECT_EQ(app->m_desiredOperatingMode, OPERATING_MODE_TRANSFER_RECEIVE_ALL) << c.name;
        EXPECT_EQ(app->m_logDirectory, c.logDirectory) << c.name;
        EXPECT_TRUE(Opens().empty()) << c.name;
        // Closed without a choice, so the section keeps what this case stored until the next round
        // clears it.
        Close(Closed());
    }
}

TEST_F(SessionTest, CorruptButReadableSessionsRestoreOnlyWhatIsSound)
{
    const std::vector<uint8_t> good = ui::session::EncodeSession(TwoFrameSession());
    // The fixed part is 53 bytes, so the first connection record starts at offset 53, and the
    // offsets below count from there.
    constexpr std::size_t kFirst = 53;
    constexpr int kOwnWidth = -1;        // the column keeps the width its list gives it
    constexpr int kFirstShowSplit = -1;  // six tenths of the client, as a new frame has
    // Each case rewrites one value of the good blob. A huge count still yields the two records
    // that are present. A blob missing its last byte yields only the first. A bad placement,
    // width, split or mode is replaced while the rest of its record restores. The three values the
    // decoder accepts as written are readWhole and show no message.
    const struct {
        const char* name;
        std::vector<uint8_t> blob;
        std::size_t frames;
        int desiredMode;
        bool readWhole;
        int firstWidth;  // the first frame's first data column
        int split;       // the first frame's left column
    } cases[] = {
        {"a huge frame count", WithInt32(good, 4, 1000000), 2, 2, false, 60, 250},
        {"the second record cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), 1, 2, false, 60, 250},
        {"a placement of the wrong length", WithInt32(good, kFirst, 40), 2, 2, false, 60, 250},
        {"an empty placement", WithInt32(good, kFirst + 28 + 8, 10), 2, 2, true, 60, 250},
        {"negative widths", WithInt32(good, kFirst + 48, -500), 2, 2, false, kOwnWidth, 250},
        {"a width no window can have", WithInt32(good, kFirst + 48, INT32_MAX), 2, 2, true, 1920, 250},
        {"a negative split", WithInt32(good, kFirst + 220, -40), 2, 2, false, 60, kFirstShowSplit},
        {"a desired mode the program never writes", WithInt32(good, 0, 7), 2, 2, false, 60, 250},
        {"desired mode Transfer: Normal", WithInt32(good, 0, 1), 2, 1, true, 60, 250},
    };
    // The section is cleared and rewritten each round with the running version, so each case
    // starts only from its own blob.
    for (const auto& c : cases) {
        settings.DeleteSection("Session");
        Store(c.blob, Version());
        // Cleared so that only this start's opens are compared.
        ui_test::FakeLibrary().calls.clear();
        if (!c.readWhole)
            prompts.AnswerMessage(ui::PromptAnswer::Ok);
        const qsizetype messagesBefore = prompts.MessageTexts().size();
        Start();
        ASSERT_EQ(app->m_connFrames.size(), c.frames) << c.name;
        EXPECT_EQ(app->m_desiredOperatingMode, c.desiredMode) << c.name;
        // In every case the first record's port and rate are still the first open.
        EXPECT_EQ(Opens().front(), "Open 3 115200") << c.name;
        // Exactly one message when something was not read whole, and none otherwise.
        EXPECT_EQ(prompts.MessageTexts().size() - messagesBefore, c.readWhole ? 0 : 1) << c.name;
        for (const CNMEAConnFrame* frame : app->m_connFrames) {
            // No frame is left hidden or without a valid normal place, even one whose stored
            // placement was rejected.
            EXPECT_FALSE(frame->isHidden()) << c.name;
            EXPECT_TRUE(frame->NormalGeometry().isValid()) << c.name;
        }
        // What the sound second record holds comes back as it was.
        if (c.frames == 2) {
            const ConnFrameSession second = ui::session::CaptureFrame(*app->m_connFrames[1]);
            EXPECT_EQ(second.dataView, TwoFrameSession().frames[1].dataView) << c.name;
            EXPECT_EQ(second.splitLeft, 250) << c.name;
        }
        CNMEAConnFrame& first = *app->m_connFrames[0];
        const ConnFrameSession seen = ui::session::CaptureFrame(first);
        // Width of an N2K list's first column when no stored width is given to it.
        int ownWidth = 0;
        {
            // A list of the same column set that was never given a stored width.
            CNMEAConnFrame& fresh = *app->OnFileNewConnection();
            Data(fresh).SetN2KColumns();
            ownWidth = Data(fresh).List().horizontalHeader()->sectionSize(0);
        }
        // A rejected width leaves the column at the list's own width. An INT32_MAX width is
        // brought down to 1920, the first screen's width.
        EXPECT_EQ(seen.dataView.widths[0], c.firstWidth == kOwnWidth ? ownWidth : c.firstWidth) << c.name;
        // The second column keeps its stored 61 in every case, so a bad value in one width does
        // not drop the others.
        EXPECT_EQ(seen.dataView.widths[1], 61) << c.name;
        // A rejected split falls back to six tenths of the splitter's width; a splitter 1000 wide
        // gives 600.
        EXPECT_EQ(seen.splitLeft, c.split == kFirstShowSplit ? first.Splitter().width() * 6 / 10 : c.split) << c.name;
        Close(Closed());
    }
}

// The test program's desktop: a 1920 x 1200 screen with a 1280 x 1024 one to its right. A frame is
// kept within its main window's area.
TEST_F(SessionTest, RestoredWindowsComeBackWhollyOnAScreenThatExists)
{
    // The main window's expected rectangle is fixed. The frame's depends on the main window's
    // area, so it is computed from that size once the start has laid the window out.
    const struct {
        const char* name;
        WindowPlacement main;
        WindowPlacement frame;
        QRect mainSeen;
        std::function<QRect(QSize)> frameSeen;  // in the main window's area of that size
    } cases[] = {
        {"larger than any screen", Placement(1, 0, 0, 4000, 3000), Placement(1, 0, 0, 3000, 2500),
         QRect(0, 0, 1920, 1200), [](QSize area) { return QRect(QPoint(0, 0), area); }},
        {"on a monitor that is gone", Placement(1, 100000, 100000, 100800, 100600),
         Placement(1, 100000, 100000, 100400, 100300), QRect(1120, 600, 800, 600),
         [](QSize area) { return QRect(area.width() - 400, area.height() - 300, 400, 300); }},
        {"on the second screen", Placement(1, 2000, 100, 2800, 700), Placement(1, 10, 20, 410, 320),
         QRect(2000, 100, 800, 600), [](QSize) { return QRect(10, 20, 400, 300); }},
        {"partly beyond the second screen's edge", Placement(1, 3000, 100, 3600, 500),
         Placement(1, 1200, -50, 1600, 250), QRect(2600, 100, 600, 400),
         [](QSize area) { return QRect(area.width() - 400, 0, 400, 300); }},
        {"across both screens, mostly on the first", Placement(1, 1500, 0, 2100, 500), Placement(1, 5, 5, 405, 305),
         QRect(1320, 0, 600, 500), [](QSize) { return QRect(5, 5, 400, 300); }},
    };
    for (const auto& c : cases) {
        // Worked cases. Gone: the 800 x 600 main window goes to the first screen's bottom right,
        // at 1920 - 800 = 1120 and 1200 - 600 = 600. Past the second screen's right edge at 3200:
        // 3200 - 600 = 2600. Across both screens: back onto the first, at 1920 - 600 = 1320.
        StartPlaced(c.main, c.frame);
        // The platform may move a window by the width of its frame to keep that frame on the screen.
        const QRect main = app->MainFrame()->geometry();
        // The size must match exactly; only the position may be off by the platform's shift.
        EXPECT_EQ(main.size(), c.mainSeen.size()) << c.name;
        // A Manhattan distance of at most 4 allows for that shift on both axes together.
        EXPECT_LE((main.topLeft() - c.mainSeen.topLeft()).manhattanLength(), 4) << c.name;
        ASSERT_EQ(app->m_connFrames.size(), 1u) << c.name;
        const QSize area = app->MainFrame()->MdiArea().viewport()->size();
        // Too large, the frame fills the area. Far away, it goes to the area's bottom right.
        // Starting 50 above the area, it moves down to top 0 and left to area width - 400. Already
        // inside, it stays where it was.
        EXPECT_EQ(app->m_connFrames[0]->NormalGeometry(), c.frameSeen(area)) << c.name;
        Close(Closed());
    }
}

TEST_F(SessionTest, RestoredColumnWidthsAreOnesAListCanShow)
{
    Session session = TwoFrameSession();
    session.frames.resize(1);
    // Of these widths, 0, INT32_MAX, 1 and -5 cannot be shown; the ones from 90 on can.
    session.frames[0].dataView = {8, {0, INT32_MAX, 1, -5, 90, 91, 92, 93}};
    Store(ui::session::EncodeSession(session), Version());
    // No list ever has a negative width: the blob is not one the program wrote.
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    // The negative width makes the blob not whole, so the start shows the one message answered
    // above.
    Start();
    ASSERT_EQ(app->m_connFrames.size(), 1u);
    QHeaderView& header = *Data(*app->m_connFrames[0]).List().horizontalHeader();
    // The first three columns must lie between the header's minimum section size and the first
    // screen's 1920 width.
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(header.sectionSize(i), header.minimumSectionSize()) << "column " << i;
        EXPECT_LE(header.sectionSize(i), 1920) << "column " << i;
    }
    // A good width in the same record is still applied.
    EXPECT_EQ(header.sectionSize(4), 90);
    Close(Closed());
}

TEST_F(SessionTest, ABlobNamingMoreConnectionsThanTheLibraryHasHandlesRestoresAtMostThatMany)
{
    Session session = TwoFrameSession();
    // Forty copies of the first record.
    session.frames.assign(40, session.frames[0]);
    for (ConnFrameSession& frame : session.frames)
        frame.port = 0;
    Store(ui::session::EncodeSession(session), Version());
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    Start();
    // 32 of the 40 frames come back, and the message gives that count instead of "no connection".
    EXPECT_EQ(app->m_connFrames.size(), 32u);
    ASSERT_EQ(prompts.MessageTexts().size(), 1);
    EXPECT_EQ(prompts.MessageTexts().back(), "The session saved in memory could not be read whole; 32 connections came "
                                             "back. What was stored is kept in its section [Session.damaged] as "
                                             "\"Data\".");
    Close(Closed());
}

// A window manager maximises the main window only after it is shown: the frame is first laid out in
// the main window's normal size, then grows to the size its split was saved in.
TEST_F(SessionTest, AMaximisedFramesSplitComesBackOnceTheFrameHasItsFinalSizeAndKeepsItsProportion)
{
    Session session = TwoFrameSession();
    session.frames.resize(1);
    session.frames[0].port = 0;
    // Maximised, over a normal place of 600 x 400.
    session.frames[0].placement = Placement(3, 20, 20, 620, 420);
    // 900 is wider than the frame's first layout, which happens in the 900 x 700 normal main
    // window.
    session.frames[0].splitLeft = 900;
    session.mainPlacement = Placement(1, 0, 0, 900, 700);
    Store(ui::session::EncodeSession(session), Version());
    Start();
    ASSERT_EQ(app->m_connFrames.size(), 1u);
    CNMEAConnFrame& frame = *app->m_connFrames[0];
    QSplitter& splitter = frame.Splitter();
    // The hardware configuration view is made current in the left column, and the column minimums
    // below are taken with it showing.
    frame.Pane(ui::Column::Left).setCurrentWidget(frame.FindView(ui::ViewKind::HardwareConfig));
    const int leftLeast = frame.Pane(ui::Column::Left).minimumSizeHint().width();
    const int rightLeast = frame.Pane(ui::Column::Right).minimumSizeHint().width();
    // Both columns must be at least their panes' minimum hints, and together with the handle no
    // wider than the splitter.
    const auto columnsFit = [&](const char* when) {
        const QList<int> sizes = splitter.sizes();
        EXPECT_GE(sizes[0], leftLeast) << when;
        EXPECT_GE(sizes[1], rightLeast) << when;
        EXPECT_LE(sizes[0] + splitter.handleWidth() + sizes[1], splitter.width()) << when;
    };
    columnsFit("in the main window's first size");

    // The split was saved in a client 1,500 pixels wide.
    app->MainFrame()->resize(app->MainFrame()->width() + 1500 - splitter.width(), 800);
    // Lets the layouts run, so the maximised frame takes the new size before it is measured.
    QApplication::processEvents();
    ASSERT_TRUE(frame.isMaximized());
    ASSERT_EQ(splitter.width(), 1500);
    // At the width it was saved in, the split is exactly the stored 900.
    EXPECT_EQ(frame.SplitWidth(), 900);
    columnsFit("maximised");

    frame.showNormal();
    QApplication::processEvents();
    // Restored to normal, the split keeps its proportion: 900 of 1500 is six tenths, so a 500-wide
    // splitter gives 300, within one pixel of rounding.
    EXPECT_NEAR(frame.SplitWidth(), splitter.width() * 6 / 10, 1);
    columnsFit("restored to its normal place");
    // Shrunk below what both columns ask for together, the split still keeps them within the
    // frame.
    frame.resize(400, 300);
    QApplication::processEvents();
    columnsFit("made narrow");
    Close(Closed());
}

TEST_F(SessionTest, ConnectionsThatCannotBeMadeAddNoFrameAndTheMainWindowStillTakesItsPlace)
{
    Session session = TwoFrameSession();
    session.mainPlacement = Placement(1, 30, 40, 830, 640);
    Store(ui::session::EncodeSession(session), Version());
    // Every decode callback now returns this error. Neither connection comes up, and one message
    // is shown.
    ui_test::FakeLibrary().decodeCallbackResult = -1896;
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    Start();
    EXPECT_TRUE(app->m_connFrames.empty());
    EXPECT_EQ(prompts.MessageTexts().size(), 1u);
    // Placement(1, 30, 40, 830, 640) is 800 x 600 at (30, 40): the main window takes its place
    // even though no frame came back.
    EXPECT_EQ(app->MainFrame()->geometry(), QRect(30, 40, 800, 600));
    // Set back before the close, so the fake library's next users see the default result again.
    ui_test::FakeLibrary().decodeCallbackResult = 0;
    Close(Closed());
}

// The library refuses a port that is not there as not existing.
TEST_F(SessionTest, APortNotThereIsKeptAndSaidAndARateNoLongerOfferedFallsBackTo115200)
{
    Session session = TwoFrameSession();
    session.frames[0].port = 9;  // never plugged
    session.frames[0].baud = 38400;
    session.frames[1].baud = 12345;
    session.frames[1].placement.showCmd = 1;
    Store(ui::session::EncodeSession(session), Version());
    // Only port 9 is refused as not existing; port 5 opens as usual.
    ui_test::FakeLibrary().openResultOf[9] = ERR_COMMS_PORT_NOT_EXIST;
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    Start();
    ASSERT_EQ(app->m_connFrames.size(), 2u);
    CNMEAConnDoc& gone = Doc(*app->m_connFrames[0]);
    EXPECT_FALSE(gone.IsPortOpen());
    // The frame keeps port 9 and its 38400 rate, though nothing opened, and stays untitled.
    EXPECT_EQ(gone.Port(), 9);
    EXPECT_EQ(gone.Baud(), 38400);
    EXPECT_EQ(gone.GetTitle(), "NMEA Connection");
    // Only the missing port is said; the rate that falls back is not.
    EXPECT_EQ(prompts.MessageTexts(), QStringList{"COM port 9 is not present: it is unplugged, or its device is gone. "
                                                  "Plug it in and choose it again, or select a different port."});
    // The columns of a frame whose port did not open are still restored.
    EXPECT_EQ(ui::session::CaptureFrame(*app->m_connFrames[0]).dataView, session.frames[0].dataView);
    CNMEAConnDoc& odd = Doc(*app->m_connFrames[1]);
    EXPECT_TRUE(odd.IsPortOpen());
    // 12345 is not an offered rate, so the second connection opens at 115200.
    EXPECT_EQ(odd.Baud(), 115200);
    // The first open still uses the stored 38400; only the open that follows uses the fallback
    // rate.
    EXPECT_EQ(Opens(), (std::vector<std::string>{"Open 9 38400", "Open 5 115200"}));
    Close(Closed());
}

// A connection saved with no port (" - NOT SELECTED - " chosen after its rate was) keeps its rate
// as a kept port that is away does, when the rate is still on offer: choosing the gateway's port
// later opens it at that rate.
TEST_F(SessionTest, AConnectionSavedWithNoPortKeepsItsRateAndChoosingAPortOpensItAtThatRate)
{
    const struct {
        const char* name;
        int32_t saved;
        int restored;
    } cases[] = {
        {"a rate on offer", 57600, 57600},
        {"a rate no longer offered", 12345, 115200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session = TwoFrameSession();
        session.frames.resize(1);
        // Port 0 means no port, so the start opens nothing and only the rate has to survive.
        session.frames[0].port = 0;
        session.frames[0].baud = c.saved;
        Store(ui::session::EncodeSession(session), Version());
        Start();
        ASSERT_EQ(app->m_connFrames.size(), 1u);
        CCommsBar& bar = *app->MainFrame()->m_wndCommsBar;
        EXPECT_FALSE(Doc(*app->m_connFrames[0]).IsPortOpen());
        EXPECT_EQ(Doc(*app->m_connFrames[0]).Port(), 0);
        EXPECT_EQ(Doc(*app->m_connFrames[0]).Baud(), c.restored);
        // The comms bar shows the same rate the document holds.
        EXPECT_EQ(bar.SelectedBaudRate(), c.restored);
        Close(Yes());
        // The save writes the rate the frame has now, so a rate that is no longer offered is
        // stored as 115200.
        ExpectOneSavedConnection(0, c.restored);

        Start();
        // Cleared after the start, so only the open from the port choice is compared.
        ui_test::FakeLibrary().calls.clear();
        QComboBox& ports = *app->MainFrame()->m_wndCommsBar->m_cbPort;
        const int index = ports.findData(3);
        ASSERT_GE(index, 0);
        // setCurrentIndex does not emit activated, so the signal is emitted as a user's pick would
        // emit it.
        ports.setCurrentIndex(index);
        emit ports.activated(index);
        // The port opens at the rate that came back with the session.
        EXPECT_EQ(Opens(), std::vector<std::string>{"Open 3 " + std::to_string(c.restored)});
        EXPECT_TRUE(Doc(*app->m_connFrames[0]).IsPortOpen());
        Close(Closed());
    }
}

// The message list shows no columns while its port is closed. A session saved then (the gateway
// unplugged, " - NOT SELECTED - " chosen, a port not there at the start) keeps the column set the
// list showed last, with the widths the user gave it, and the next start shows that header so.
TEST_F(SessionTest, AMessageListSavedWhileItsPortIsClosedKeepsItsLastColumnsAndTheirWidths)
{
    const struct {
        const char* name;
        bool n2k;
        // Arranges the one connection of a start; its port then closes.
        std::function<void(CNMEAConnFrame& frame)> closePort;
    } cases[] = {
        {"the gateway unplugged", true,
         [this](CNMEAConnFrame&) {
             // The link is removed and the removal announced, which closes port 3. The link is
             // then made again, so the port is present for the next start.
             fs::remove(folder.path().toStdString() + "/ports/COM3");
             portWatch.Announce(platform::PortChange::Removed, 3);
             fs::create_symlink(folder.path().toStdString() + "/dev/pty-3", folder.path().toStdString() + "/ports/COM3");
         }},
        {"NOT SELECTED chosen", false, [](CNMEAConnFrame& frame) { Doc(frame).OpenPort(0); }},
        {"a port not there at the start", true,
         [this](CNMEAConnFrame& frame) {
             // Saves, then starts again with port 3 refused as not existing, so the new start's
             // one frame comes up closed. The refusal is cleared as soon as that start is done.
             Close(Yes());
             ui_test::FakeLibrary().openResultOf[3] = ERR_COMMS_PORT_NOT_EXIST;
             prompts.AnswerMessage(ui::PromptAnswer::Ok);
             Start();
             ui_test::FakeLibrary().openResultOf.clear();
             // The frame passed in belonged to the application this case closed, so the new
             // start's frame is checked instead.
             ASSERT_FALSE(Doc(*app->m_connFrames[0]).IsPortOpen());
             (void)frame;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no stored session, so its first start is a first start.
        settings.DeleteSection("Session");
        Start();
        CNMEAConnFrame& frame = *app->m_connFrames[0];
        Doc(frame).OpenPort(3);
        c.n2k ? Data(frame).SetN2KColumns() : Data(frame).SetN183Columns();
        // Widths from 40, so the fifth column is 40 + 4 = 44.
        SetWidths(frame, 40);
        const ConnFrameSession shown = ui::session::CaptureFrame(frame);
        ASSERT_EQ(shown.dataView.count, c.n2k ? 8 : 7);
        ASSERT_EQ(shown.dataView.widths[4], 44);

        c.closePort(frame);
        // Checked on the application's current frame, which the third case has replaced.
        ASSERT_FALSE(Doc(*app->m_connFrames[0]).IsPortOpen());
        Close(Yes());
        const std::optional<Session> saved = SavedSession();
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->frames.size(), 1u);
        // The columns and widths shown while the port was open are saved, although the closed list
        // shows none.
        EXPECT_EQ(saved->frames[0].dataView, shown.dataView);
        EXPECT_EQ(saved->frames[0].n2kColumns, c.n2k);

        Start();
        CDataView& data = Data(*app->m_connFrames[0]);
        EXPECT_EQ(data.ColumnSetMode(), c.n2k ? 1 : 2);
        // given is 40, 41, and so on, one value per column of the set that was shown.
        std::vector<int> given(static_cast<std::size_t>(shown.dataView.count));
        std::iota(given.begin(), given.end(), 40);
        EXPECT_EQ(ui_test::SectionSizes(*data.List().horizontalHeader()), given);
        Close(Closed());
    }
}

// A gateway on port 9 saved in the session, then unplugged before the next start.
TEST_F(SessionTest, AConnectionWhoseGatewayIsAwayAtStartKeepsItsPortThroughTheNextSave)
{
    Session session = TwoFrameSession();
    session.frames.resize(1);
    session.frames[0].port = 9;
    session.frames[0].baud = 38400;
    // Port 9 was never plugged, and it stays refused as not existing for both starts in the loop.
    ui_test::FakeLibrary().openResultOf[9] = ERR_COMMS_PORT_NOT_EXIST;
    const struct {
        const char* name;
        bool autoSave;
        std::optional<LastWishAnswer> answer;
    } closes[] = {
        {"YES", false, Yes()},
        {"automatic saving", true, std::nullopt},
    };
    for (const auto& close : closes) {
        SCOPED_TRACE(close.name);
        // Stored again each round, so both closes start from the same session.
        Store(ui::session::EncodeSession(session), Version());
        prompts.AnswerMessage(ui::PromptAnswer::Ok);
        Start();
        ASSERT_EQ(app->m_connFrames.size(), 1u);
        // The kept port is shown in the in-use colour and marked as not present in the port box.
        EXPECT_EQ(app->MainFrame()->m_wndCommsBar->PortColour(), ui::kPortInUse);
        EXPECT_EQ(app->MainFrame()->m_wndCommsBar->m_cbPort->currentText(), "COM9 (not present)");
        // The port pane's text is read once the test's UI thread has moved on by 100.
        uiThread.Advance(100);
        EXPECT_EQ(app->MainFrame()->m_statusPanes->Text(ui::ID_PANE_PORT), "COM 9 (not present)");
        // The second round sets automatic saving and saves with it on, so the close at the end of
        // the test asks no question.
        app->MainFrame()->m_autoSave = close.autoSave;
        Close(close.answer);
        // Port 9 and its rate are saved, although the port never opened during this run.
        ExpectOneSavedConnection(9, 38400);
    }

    // Plugged again: the next start opens it at its rate.
    Plug(9);
    ui_test::FakeLibrary().openResultOf.clear();
    ui_test::FakeLibrary().calls.clear();
    Start();
    ASSERT_EQ(app->m_connFrames.size(), 1u);
    EXPECT_TRUE(Doc(*app->m_connFrames[0]).IsPortOpen());
    // The one open uses the rate kept through both saves.
    EXPECT_EQ(Opens(), std::vector<std::string>{"Open 9 38400"});
    EXPECT_TRUE(Doc(*app->m_connFrames[0]).GetTitle().startsWith("COM9: "));
    Close(std::nullopt);  // saved with automatic saving on
}

// The gateway on port 9 is unplugged while the program runs; it is plugged again before the next
// start.
TEST_F(SessionTest, AConnectionWhoseGatewayIsUnpluggedDuringTheRunKeepsItsPortThroughTheNextSave)
{
    Session session = TwoFrameSession();
    session.frames.resize(1);
    session.frames[0].port = 9;
    session.frames[0].baud = 38400;
    // Port 9 is not among the fixture's ports, so it is plugged before the start.
    Plug(9);
    Store(ui::session::EncodeSession(session), Version());
    Start();
    ASSERT_EQ(app->m_connFrames.size(), 1u);
    ASSERT_TRUE(Doc(*app->m_connFrames[0]).IsPortOpen());

    // Unplugged during the run: the link is removed and the removal is announced.
    fs::remove(folder.path().toStdString() + "/ports/COM9");
    portWatch.Announce(platform::PortChange::Removed, 9);
    ASSERT_FALSE(Doc(*app->m_connFrames[0]).IsPortOpen());
    // The frame's title says the device was unplugged, but the frame keeps its port for the save.
    EXPECT_EQ(Doc(*app->m_connFrames[0]).GetTitle(), "USB device has been unplugged");
    Close(Yes());

    // The saved session still names port 9 at 38400.
    ExpectOneSavedConnection(9, 38400);

    // Only the link is made again; the device file from the earlier Plug is still there.
    fs::create_symlink(folder.path().toStdString() + "/dev/pty-9", folder.path().toStdString() + "/ports/COM9");
    ui_test::FakeLibrary().calls.clear();
    Start();
    ASSERT_EQ(app->m_connFrames.size(), 1u);
    EXPECT_TRUE(Doc(*app->m_connFrames[0]).IsPortOpen());
    EXPECT_EQ(Opens(), std::vector<std::string>{"Open 9 38400"});
    Close(Yes());
}

TEST_F(SessionTest, RestoringTwoConnectionsWhosePortsAreBusyEndsRedAsOneDoes)
{
    Store(ui::session::EncodeSession(TwoFrameSession()), Version());
    // Every open is refused as busy.
    ui_test::FakeLibrary().openResult = ERR_COMMS_PORT_CANNOT_OPEN;
    // Two answers, one for each connection's message.
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    Start();
    ASSERT_EQ(app->m_connFrames.size(), 2u);
    // One busy message per port, in record order.
    EXPECT_EQ(prompts.MessageTexts(), (QStringList{"COM port 3 already open. Please select a different port.",
                                                   "COM port 5 already open. Please select a different port."}));
    // The last restored frame is active. The bar shows its port 5 in the in-use colour, as it
    // would after a single refused open.
    EXPECT_EQ(app->MainFrame()->ActiveFrame(), app->m_connFrames[1]);
    EXPECT_EQ(app->MainFrame()->m_wndCommsBar->PortColour(), ui::kPortInUse);
    EXPECT_EQ(app->MainFrame()->m_wndCommsBar->SelectedPort(), 5);
    Close(Closed());
}

TEST_F(SessionTest, ThePortBoxTurnsGreenOnlyForAPortThatReallyOpened)
{
    Session session = TwoFrameSession();
    session.frames.resize(1);
    // A one-frame session on port 3 at 115200, stored once and read by every round.
    Store(ui::session::EncodeSession(session), Version());
    const struct {
        const char* name;
        int openResult;
        QColor colour;
        const char* message;  // null for none
    } cases[] = {
        {"opened", 0, ui::kPortOpen, nullptr},
        {"refused", -1, ui::kPortInUse, "COM port 3 cannot be opened at 115200 bit/s: Unspecified error! [-1]"},
        {"busy", -1175, ui::kPortInUse, "COM port 3 already open. Please select a different port."},
    };
    // Only the fake library's open result changes between rounds. The port box turns the open
    // colour only when that result is 0.
    for (const auto& c : cases) {
        ui_test::FakeLibrary().openResult = c.openResult;
        // An answer is queued only where a message is expected.
        if (c.message)
            prompts.AnswerMessage(ui::PromptAnswer::Ok);
        Start();
        ASSERT_EQ(app->m_connFrames.size(), 1u) << c.name;
        EXPECT_EQ(app->MainFrame()->m_wndCommsBar->PortColour(), c.colour) << c.name;
        if (c.message) {
            ASSERT_FALSE(prompts.MessageTexts().isEmpty()) << c.name;
            EXPECT_EQ(prompts.MessageTexts().back(), c.message);
        }
        Close(Closed());
    }
}

TEST_F(SessionTest, ASessionNotReadWholeIsSaidWithWhatCameBackAndKeptAsideBeforeASaveReplacesIt)
{
    const std::vector<uint8_t> good = ui::session::EncodeSession(TwoFrameSession());
    // Ten bytes short, so the second record is lost and only the first comes back.
    const std::vector<uint8_t> cutShort(good.begin(), good.end() - 10);
    // %1 is the name under which the blob is kept aside.
    const QString kept = "The session saved in memory could not be read whole; 1 connection came back. What was "
                         "stored is kept in its section [Session.damaged] as \"%1\".";
    Store(cutShort, Version());
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    Start();
    ASSERT_EQ(app->m_connFrames.size(), 1u);
    ASSERT_EQ(prompts.MessageTexts().size(), 1);
    EXPECT_EQ(prompts.MessageTexts().back(), kept.arg("Data"));
    // The copy aside is exactly the stored blob.
    EXPECT_EQ(settings.ReadBinary("Session.damaged", "Data"), cutShort);

    // Closed without a choice, the same damaged blob is met again: said again, kept once.
    Close(Closed());
    // The same damaged blob is met again: it is said again, but no second copy (Data.2) is made.
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    Start();
    EXPECT_EQ(prompts.MessageTexts().back(), kept.arg("Data"));
    EXPECT_FALSE(settings.ReadBinary("Session.damaged", "Data.2"));

    // The save replaces the stored session with a whole one; the copy stays, even through "NO".
    Close(Yes());
    const auto saved = settings.ReadBinary("Session", "Data");
    ASSERT_TRUE(saved);
    // The save writes a session that reads back whole.
    EXPECT_TRUE(ui::session::ReadSession(*saved).whole);
    // Saving over the damaged blob does not touch its copy aside.
    EXPECT_EQ(settings.ReadBinary("Session.damaged", "Data"), cutShort);
    Start();
    Close(No());
    // NO deletes the Session section but leaves Session.damaged.
    EXPECT_FALSE(settings.HasSection("Session"));
    EXPECT_EQ(settings.ReadBinary("Session.damaged", "Data"), cutShort);

    // Another damaged blob is kept beside the first.
    const std::vector<uint8_t> garbled = WithInt32(good, 53 + 236 + 244, 0x0101);
    // The garbled blob has a 32-bit value rewritten at offset 236 of the second record, which
    // starts at 53 + 244. Both records still come back, but the blob is not read whole.
    Store(garbled, Version());
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    Start();
    EXPECT_EQ(app->m_connFrames.size(), 2u);
    // A different blob is kept beside the first one, under the next free name, Data.2.
    EXPECT_EQ(prompts.MessageTexts().back(),
              "The session saved in memory could not be read whole; 2 connections came back. What was stored is "
              "kept in its section [Session.damaged] as \"Data.2\".");
    EXPECT_EQ(settings.ReadBinary("Session.damaged", "Data.2"), garbled);
    Close(Closed());

    // A store that takes nothing cannot keep it: the message does not say it does.
    settings.DeleteSection("Session.damaged");
    // With writes refused, the copy cannot be kept. The message says why, and warns that the next
    // save replaces the stored session.
    settings.FailWrites(true);
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    Start();
    settings.FailWrites(false);
    EXPECT_EQ(prompts.MessageTexts().back(),
              "The session saved in memory could not be read whole; 2 connections came back. What was stored could "
              "not be kept aside (writes are refused), so the next save replaces it.");
    // Nothing was written aside.
    EXPECT_FALSE(settings.HasSection("Session.damaged"));
    Close(Closed());
}

// With no absolute home there is no documents folder either: the first port scan's log and the log
// directory are not put under the folder the program was started in.
TEST_F(SessionTest, WithNoConfigurationFolderTheStartSaysWhatIsNotKeptAndASaveSaysItCannotBeMade)
{
    // No documents folder, as on a system with no absolute home.
    platform::SetDocumentsFolderForTesting(std::nullopt);
    const std::optional<std::string> notSet;
    const struct {
        const char* name;
        std::optional<std::string> configHome;
        std::optional<std::string> home;
    } cases[] = {
        {"a relative configuration home and no HOME", "relative/config", notSet},
        {"a relative HOME", notSet, "rel/home"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScopedEnvironment environment;
        // Each variable is either set to the case's value or removed, so neither can be inherited
        // from the fixture.
        for (const auto& [variable, value] : {std::pair{"XDG_CONFIG_HOME", c.configHome}, std::pair{"HOME", c.home}}) {
            if (value)
                environment.Set(variable, *value);
            else
                environment.Unset(variable);
        }
        // A fresh folder made the working folder for the round. At the end it must still be empty,
        // which shows nothing was written relative to it.
        const fs::path startedIn = folder.path().toStdString() + "/started-in";
        fs::create_directory(startedIn);
        const testing_support::ScopedWorkingFolder working(startedIn);
        // Default-constructed, the store uses the default location, which this round's environment
        // leaves undefined.
        platform::QtSettingsStore store;
        platform::ScopedSettingsStore installed(store);
        ASSERT_EQ(StartSayingOneMessage(),
                  "There is no configuration folder: neither XDG_CONFIG_HOME nor HOME names an absolute folder. The "
                  "program starts with its defaults, cannot save its settings, and gives serial devices no port "
                  "numbers.");
        EXPECT_EQ(app->m_connFrames.size(), 1u);
        // No log folder is chosen when there is no documents folder.
        EXPECT_EQ(app->m_logDirectory, "");

        prompts.AnswerMessage(ui::PromptAnswer::Ok);
        Close(Yes());
        // The save cannot be made, and the message says why.
        EXPECT_EQ(prompts.MessageTexts().back(), "The settings could not be saved: there is no configuration folder.");
        EXPECT_FALSE(store.ReadString("Session", "Version"));
        EXPECT_TRUE(fs::is_empty(startedIn)) << "something was kept in the folder the program was started in";
        // The application is destroyed while this round's store and environment are still in
        // place, since both go out of scope at the end of the round.
        app.reset();
    }
}

TEST_F(SessionTest, ASessionNotReadWholeIsKeptAsideInTheSettingsFile)
{
    const QString file = folder.path() + "/keelsight.conf";
    std::vector<uint8_t> cutShort = ui::session::EncodeSession(TwoFrameSession());
    // One byte short, so the second record is incomplete.
    cutShort.resize(cutShort.size() - 1);
    {
        platform::QtSettingsStore store(file);
        platform::ScopedSettingsStore installed(store);
        // Written through the settings functions, so the file holds the blob as a save would write
        // it.
        ASSERT_TRUE(settings::WriteText(settings::kVersion, Version()));
        ASSERT_TRUE(settings::WriteBinary(settings::kSessionData, cutShort));
        prompts.AnswerMessage(ui::PromptAnswer::Ok);
        Start();
        ASSERT_EQ(prompts.MessageTexts().size(), 1);
        // The message names the settings file's path where other stores say "memory".
        EXPECT_TRUE(prompts.MessageTexts().back().startsWith("The session saved in " + file +
                                                             " could not be read whole; 1 connection came back."));
        Close(Yes());
    }
    const platform::QtSettingsStore again(file);
    // The incomplete blob is kept aside in the file, unchanged.
    EXPECT_EQ(again.ReadBinary("Session.damaged", "Data"), cutShort);
    const auto saved = again.ReadBinary("Session", "Data");
    ASSERT_TRUE(saved);
    // The save after it wrote the one restored frame: 53 + 244 bytes.
    EXPECT_EQ(saved->size(), 297u);
}

TEST_F(SessionTest, ASessionValueThatIsNoBlobIsSaidAndKeptAsideInTheSettingsFile)
{
    // Data values that QSettings does not read back as a whole byte array.
    const QByteArray values[] = {
        "this is not a session",
        "@ByteArray(\\x2\\0\\0\\0\\0\\0",  // cut before its end
        "@ByteArray(",
        "two, parts",
        "@Rect(1 2 3 4)",
        "@Invalid()",
    };
    int n = 0;
    for (const QByteArray& value : values) {
        SCOPED_TRACE(value.toStdString());
        // A file of its own for each: QSettings keeps what it read of a path while its size and time stay.
        const QString file = folder.path() + QString("/keelsight-%1.conf").arg(++n);
        const QString kept = "The session saved in " + file +
                             " could not be read whole; no connection came back. What was stored is kept in its "
                             "section [Session.damaged] as \"Data\".";
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            // A minimal settings file: the running version and the value under test.
            out.write("[Session]\nVersion=" + QByteArray::fromStdString(Version()) + "\nData=" + value + "\n");
        }
        // What QSettings itself reads from the line, kept so the copy aside can be compared with
        // it, type included.
        const QVariant stored = QSettings(file, QSettings::IniFormat).value("Session/Data");
        {
            platform::QtSettingsStore store(file);
            platform::ScopedSettingsStore installed(store);
            // The value is said at the start and kept aside; one frame comes up.
            ASSERT_EQ(StartSayingOneMessage(), kept.toStdString());
            EXPECT_EQ(app->m_connFrames.size(), 1u);

            // Met again at the next start: said again, kept once.
            Close(Closed());
            // Met again at the second start: said again, without a second copy being made.
            ASSERT_EQ(StartSayingOneMessage(), kept.toStdString());
            // YES then writes a whole session over the bad value.
            Close(Yes());
        }
        QSettings again(file, QSettings::IniFormat);
        const QVariant aside = again.value("Session.damaged/Data");
        // The copy aside keeps the type QSettings gave the value, not only its contents.
        EXPECT_EQ(aside.metaType(), stored.metaType());
        EXPECT_EQ(aside, stored);
        // Two starts, one copy.
        EXPECT_FALSE(again.contains("Session.damaged/Data.2"));
        const platform::QtSettingsStore saved(file);
        const auto blob = saved.ReadBinary("Session", "Data");
        ASSERT_TRUE(blob);
        // After the save, the Session section holds a blob that reads back whole.
        EXPECT_TRUE(ui::session::ReadSession(*blob).whole);
    }
}

// A window manager maximises the main window only once it is shown: a maximised connection is first
// laid out in the main window's normal size, then in its maximised one.
TEST_F(SessionTest, ASplitComesBackWhereItWasLeftAtEveryRestartWithNothingChanged)
{
    Start();
    // The main window is placed first and then maximised, so its maximised size is wider than
    // 1800.
    app->MainFrame()->setGeometry(0, 0, 1800, 1000);
    app->MainFrame()->showMaximized();
    QApplication::processEvents();
    ASSERT_EQ(app->m_connFrames.size(), 1u);
    CNMEAConnFrame& frame = *app->m_connFrames[0];
    ASSERT_TRUE(frame.isMaximized());
    ASSERT_GT(app->MainFrame()->width(), 1800);
    // 562 is set in the maximised layout, which is the one the restarts come back to.
    SetSplit(frame, 562);
    ASSERT_EQ(frame.SplitWidth(), 562);
    Close(Yes());
    // The first saved blob, which each restart's save is compared with.
    std::optional<std::vector<uint8_t>> before = settings.ReadBinary("Session", "Data");
    for (int restart = 1; restart <= 3; ++restart) {
        Start();
        QApplication::processEvents();
        ASSERT_EQ(app->m_connFrames.size(), 1u);
        ASSERT_TRUE(app->MainFrame()->isMaximized());
        // Within two pixels of 562 after each restart.
        EXPECT_NEAR(app->m_connFrames[0]->SplitWidth(), 562, 2) << "restart " << restart;
        Close(Yes());
        const std::optional<std::vector<uint8_t>> after = settings.ReadBinary("Session", "Data");
        // Each save writes byte for byte what the save before it wrote, so the split does not
        // drift across restarts.
        EXPECT_EQ(after, before) << "restart " << restart;
        before = after;
    }
}

TEST_F(SessionTest, TheMaximisedConnectionComesBackActiveAndMaximisedAndASaveAfterWritesTheSameSession)
{
    Start();
    app->MainFrame()->setGeometry(0, 0, 1800, 1000);
    app->MainFrame()->showMaximized();
    QApplication::processEvents();
    CNMEAConnFrame& first = *app->m_connFrames[0];
    first.showNormal();
    // The first frame is made normal; the other two are new frames given their own normal places.
    first.setGeometry(10, 10, 700, 500);
    CNMEAConnFrame& middle = *app->OnFileNewConnection();
    middle.setGeometry(40, 40, 800, 560);
    CNMEAConnFrame& last = *app->OnFileNewConnection();
    last.setGeometry(80, 80, 760, 520);
    SetSplit(first, 300);
    SetSplit(middle, 420);
    SetSplit(last, 350);
    // The middle frame is made active and maximised. Its split is set after maximising, so 900
    // belongs to the maximised size.
    app->MainFrame()->ActivateFrame(&middle);
    middle.showMaximized();
    QApplication::processEvents();
    SetSplit(middle, 900);
    ASSERT_FALSE(last.isMaximized());
    // The right column widths of the two normal frames, compared after the restore.
    const std::vector<int> rightColumns = {first.Splitter().sizes()[1], last.Splitter().sizes()[1]};

    Close(Yes());
    const auto saved = settings.ReadBinary("Session", "Data");
    // Read along with the blob, so the second save can be compared on both values.
    const auto savedClients = settings.ReadString("Session", "Split-Clients");
    Start();
    QApplication::processEvents();
    ASSERT_EQ(app->m_connFrames.size(), 3u);
    CNMEAConnFrame& firstAfter = *app->m_connFrames[0];
    CNMEAConnFrame& middleAfter = *app->m_connFrames[1];
    CNMEAConnFrame& lastAfter = *app->m_connFrames[2];
    // The middle frame comes back active and the only maximised one. Each frame comes back with
    // its own split.
    EXPECT_EQ(app->MainFrame()->ActiveFrame(), &middleAfter);
    EXPECT_TRUE(middleAfter.isMaximized());
    EXPECT_FALSE(firstAfter.isMaximized());
    EXPECT_FALSE(lastAfter.isMaximized());
    EXPECT_EQ(middleAfter.SplitWidth(), 900);
    EXPECT_EQ(firstAfter.SplitWidth(), 300);
    EXPECT_EQ(lastAfter.SplitWidth(), 350);
    EXPECT_EQ((std::vector<int>{firstAfter.Splitter().sizes()[1], lastAfter.Splitter().sizes()[1]}), rightColumns);
    EXPECT_EQ(lastAfter.NormalGeometry(), QRect(80, 80, 760, 520));

    Close(Yes());
    // Saving again with nothing changed writes the same blob and the same Split-Clients value.
    EXPECT_EQ(settings.ReadBinary("Session", "Data"), saved);
    EXPECT_EQ(settings.ReadString("Session", "Split-Clients"), savedClients);
}

// A connection whose hidden tabs were never shown is saved as one whose views were all built: the
// same column widths of every list and the same window size; and it comes back so.
TEST_F(SessionTest, AConnectionWhoseHiddenTabsWereNeverShownIsSavedAsOneWhoseViewsWereAllBuilt)
{
    // Counts the connection views already built as children of a frame.
    const auto builtViews = [](const CNMEAConnFrame& frame) {
        std::size_t count = 0;
        for (QWidget* child : frame.findChildren<QWidget*>())
            count += dynamic_cast<CConnView*>(child) != nullptr ? 1 : 0;
        return count;
    };
    // What the views and their asks for room decide; where the window is and its split follow
    // the order the windows came in.
    const auto kept = [](ConnFrameSession record) {
        record.placement.right -= record.placement.left;
        record.placement.bottom -= record.placement.top;
        record.placement.left = record.placement.top = 0;
        record.splitLeft = 0;
        return record;
    };
    Start();
    app->MainFrame()->setGeometry(0, 0, 1800, 1000);
    CNMEAConnFrame& deferred = *app->m_connFrames[0];
    CNMEAConnFrame& built = *app->OnFileNewConnection();
    // A new frame built while the main window is shown has all six views.
    ASSERT_EQ(built.Views().size(), 6u);
    QApplication::processEvents();
    deferred.showNormal();
    built.showNormal();
    QApplication::processEvents();
    // The first start's frame has not yet built all of its hidden tabs.
    ASSERT_LT(builtViews(deferred), 6u);

    Close(Yes());
    const auto blob = settings.ReadBinary("Session", "Data");
    ASSERT_TRUE(blob);
    const std::optional<Session> saved = ui::session::DecodeSession(*blob);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->frames.size(), 2u);
    // Once placement and split are set aside, the two records are equal.
    EXPECT_EQ(kept(saved->frames[0]), kept(saved->frames[1]));
    // The log, network and node property lists of the deferred frame are saved with columns.
    EXPECT_GT(saved->frames[0].logView.count, 0);
    EXPECT_GT(saved->frames[0].networkView.count, 0);
    EXPECT_GT(saved->frames[0].nodePropView.count, 0);

    Start();
    QApplication::processEvents();
    Close(Yes());
    // A start and save with nothing changed writes the same blob again.
    EXPECT_EQ(settings.ReadBinary("Session", "Data"), blob);
}

TEST_F(SessionTest, ARestoredConnectionWindowFitsTheMainWindowsArea)
{
    const struct {
        const char* name;
        WindowPlacement main;
        WindowPlacement frame;
        std::function<QRect(QSize)> frameSeen;  // in the main window's area of that size
    } cases[] = {
        {"taller than a normal main window's area", Placement(1, 100, 100, 1100, 800), Placement(1, 0, 0, 600, 690),
         [](QSize area) { return QRect(0, 0, 600, area.height()); }},
        {"taller than a maximised main window's area", Placement(3, 100, 100, 1100, 800),
         Placement(1, 0, 0, 800, 1200), [](QSize area) { return QRect(0, 0, 800, area.height()); }},
        {"held only once the main window is maximised", Placement(3, 100, 100, 1100, 800),
         Placement(1, 10, 10, 1010, 1110), [](QSize) { return QRect(10, 10, 1000, 1100); }},
        {"maximised, its normal place taller than the area", Placement(1, 100, 100, 1100, 800),
         Placement(3, 0, 50, 600, 850), [](QSize area) { return QRect(0, 0, 600, area.height()); }},
    };
    // Too tall, a frame is cut to the area's height at top 0. A frame that fits only in the
    // maximised main window keeps its 1000 x 1100 once the window is maximised.
    for (const auto& c : cases) {
        StartPlaced(c.main, c.frame);
        QApplication::processEvents();
        ASSERT_EQ(app->m_connFrames.size(), 1u) << c.name;
        CNMEAConnFrame& frame = *app->m_connFrames[0];
        const QSize area = app->MainFrame()->MdiArea().viewport()->size();
        EXPECT_EQ(frame.NormalGeometry(), c.frameSeen(area)) << c.name;
        // A frame that is not maximised lies wholly within the area.
        if (!frame.isMaximized()) {
            EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(frame.geometry())) << c.name;
        }
        Close(Closed());
    }
}

}  // namespace
