#include "ui/session/session.h"

#include "platform/settings_store.h"
#include "ui/common/caption.h"
#include "ui/common/prompts.h"
#include "ui/common/settings_keys.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/frame_host.h"
#include "ui/frame/main_frame.h"
#include "ui/session/codec/placement_fit.h"
#include "ui/session/last_wish.h"
#include "ui/views/conn_view.h"
#include "ui/views/datalist/data_view.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ui::session {

namespace {

WindowPlacement PlacementOf(const QRect& normal, Qt::WindowStates state, bool restoreToMaximized)
{
    WindowPlacement placement;
    if (state & Qt::WindowMinimized) {
        placement.showCmd = WindowPlacement::kShowMinimized;
        if (restoreToMaximized)
            placement.flags = WindowPlacement::kRestoreToMaximized;
    } else if (state & Qt::WindowMaximized) {
        placement.showCmd = WindowPlacement::kShowMaximized;
    }
    placement.left = normal.left();
    placement.top = normal.top();
    placement.right = normal.left() + normal.width();
    placement.bottom = normal.top() + normal.height();
    return placement;
}

Area AreaOf(const QRect& rect)
{
    return {rect.left(), rect.top(), rect.width(), rect.height()};
}

QRect RectOf(const Area& area)
{
    return QRect(static_cast<int>(area.left), static_cast<int>(area.top), static_cast<int>(area.width),
                 static_cast<int>(area.height));
}

Area NormalAreaOf(const WindowPlacement& placement)
{
    return {placement.left, placement.top, int64_t{placement.right} - placement.left,
            int64_t{placement.bottom} - placement.top};
}

// The available areas of the screens there are now, the primary one first.
std::vector<Area> ScreenAreas()
{
    std::vector<Area> areas;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        areas.push_back(AreaOf(primary->availableGeometry()));
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas.push_back(AreaOf(screen->availableGeometry()));
    return areas;
}

// The placement's normal rectangle on a screen that exists; nothing without a screen.
std::optional<QRect> FittedNormalRect(const WindowPlacement& placement)
{
    const std::vector<Area> screens = ScreenAreas();
    const std::optional<Area> fitted = FitOntoScreens(NormalAreaOf(placement), screens);
    return fitted ? std::optional<QRect>(RectOf(*fitted)) : std::nullopt;
}

// The room a connection frame has: the main window's client never exceeds the screen the main
// window is on, so a frame is kept to that screen's available size.
Area FrameRoom(const CMainFrame* main)
{
    const QScreen* screen = nullptr;
    if (main != nullptr)
        screen = QGuiApplication::screenAt(main->geometry().center());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    const QSize size = screen != nullptr ? screen->availableGeometry().size() : QSize(640, 480);
    return {0, 0, size.width(), size.height()};
}

// The widest screen there is: no column is kept wider than that.
int WidestScreen()
{
    int widest = 0;
    for (const QScreen* screen : QGuiApplication::screens())
        widest = std::max(widest, screen->availableGeometry().width());
    return widest > 0 ? widest : 640;
}

bool IsMinimizedShow(uint32_t showCmd)
{
    return showCmd == WindowPlacement::kShowMinimized || showCmd == WindowPlacement::kMinimize ||
           showCmd == WindowPlacement::kShowMinimizedInactive;
}

// The record's widths slot of the view kind, or null for a view whose columns are not kept.
template <class Record>
auto* SlotOf(Record& record, ViewKind kind)
{
    using Slot = decltype(&record.dataView);
    switch (kind) {
    case ViewKind::Data: return &record.dataView;
    case ViewKind::Network: return &record.networkView;
    case ViewKind::NodeProperties: return &record.nodePropView;
    case ViewKind::CommandLog: return &record.logView;
    case ViewKind::HardwareConfig:
    case ViewKind::Details: return static_cast<Slot>(nullptr);
    }
    return static_cast<Slot>(nullptr);
}

QHeaderView* HeaderOf(const CConnView& view)
{
    auto* list = view.findChild<QTableView*>();
    return list ? list->horizontalHeader() : nullptr;
}

ColumnWidths WidthsOf(const QHeaderView& header)
{
    ColumnWidths columns;
    columns.count = header.count();
    const int shown = std::min<int>(header.count(), static_cast<int>(kWidthSlots));
    for (int i = 0; i < shown; ++i)
        columns.widths[static_cast<std::size_t>(i)] = header.sectionSize(i);
    return columns;
}

void ApplyWidths(QHeaderView& header, const ColumnWidths& columns)
{
    const int count = std::min({columns.count, static_cast<int32_t>(kWidthSlots), static_cast<int32_t>(header.count())});
    const int widest = WidestScreen();
    for (int i = 0; i < count; ++i) {
        const int32_t stored = columns.widths[static_cast<std::size_t>(i)];
        if (const std::optional<int> width = FitColumnWidth(stored, header.minimumSectionSize(), widest))
            header.resizeSection(i, *width);
    }
}

void ApplyMainPlacement(CMainFrame& main, const WindowPlacement& placement)
{
    if (!placement.IsUsable())
        return;
    const std::optional<QRect> normal = FittedNormalRect(placement);
    if (!normal)
        return;
    main.setGeometry(*normal);
    // A main window that was minimised comes back as it was before it was minimised.
    const bool maximised = placement.showCmd == WindowPlacement::kShowMaximized ||
                           (IsMinimizedShow(placement.showCmd) && (placement.flags & WindowPlacement::kRestoreToMaximized));
    main.setWindowState(maximised ? Qt::WindowMaximized : Qt::WindowNoState);
}

void ApplyFramePlacement(CNMEAConnFrame& frame, const WindowPlacement& placement, const CMainFrame* main)
{
    if (!placement.IsUsable())
        return;
    const Area room = FrameRoom(main);
    const std::optional<Area> normal = FitOntoScreens(NormalAreaOf(placement), std::span<const Area>(&room, 1));
    if (!normal)
        return;
    if (frame.isMaximized() || frame.isMinimized())
        frame.showNormal();
    frame.SetNormalGeometry(RectOf(*normal));
    if (placement.showCmd == WindowPlacement::kShowMaximized)
        frame.showMaximized();
    else if (IsMinimizedShow(placement.showCmd))
        frame.showMinimized();
}

using StoredValue = std::optional<std::variant<std::string, std::vector<uint8_t>>>;

StoredValue Snapshot(const settings::Key& key)
{
    const platform::SettingsStore* store = platform::CurrentSettingsStore();
    if (store == nullptr)
        return std::nullopt;
    if (key.kind == settings::ValueKind::Text) {
        if (auto text = store->ReadString(key.section, key.name))
            return StoredValue(std::in_place, std::move(*text));
    } else if (auto bytes = store->ReadBinary(key.section, key.name)) {
        return StoredValue(std::in_place, std::move(*bytes));
    }
    return std::nullopt;
}

void PutBack(const settings::Key& key, const StoredValue& value)
{
    if (!value)
        settings::Delete(key);
    else if (const auto* text = std::get_if<std::string>(&*value))
        settings::WriteText(key, *text);
    else
        settings::WriteBinary(key, std::get<std::vector<uint8_t>>(*value));
}

}  // namespace

ConnFrameSession CaptureFrame(const CNMEAConnFrame& frame)
{
    ConnFrameSession record;
    record.splitLeft = frame.SplitWidth();
    record.placement = PlacementOf(frame.NormalGeometry(), frame.windowState(), false);
    const CNMEAConnDoc& document = frame.GetDocument();
    for (const CConnView* view : frame.Views()) {
        ColumnWidths* slot = SlotOf(record, view->Kind());
        const QHeaderView* header = HeaderOf(*view);
        if (slot == nullptr || header == nullptr)
            continue;
        *slot = WidthsOf(*header);
        if (const auto* data = dynamic_cast<const CDataView*>(view))
            record.n2kColumns = data->ColumnSetMode() == static_cast<int>(datalist::ColumnSet::N2K);
    }
    record.port = StoredPort(document.m_wrapper.GetPort());
    record.baud = document.m_wrapper.GetBaud();
    record.portBaud = document.m_device.m_portBaud;
    return record;
}

Session CaptureSession(const ui::FrameHost& app)
{
    Session session;
    session.desiredOperatingMode = app.DesiredOperatingMode();
    if (const CMainFrame* main = app.MainFrame()) {
        session.autoSave = main->m_autoSave ? 1 : 0;
        const bool restored = !(main->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
        const QRect normal = restored || !main->normalGeometry().isValid() ? main->geometry() : main->normalGeometry();
        session.mainPlacement = PlacementOf(normal, main->windowState(), main->windowState() & Qt::WindowMaximized);
    }
    for (const CNMEAConnFrame* frame : app.ConnFrames())
        session.frames.push_back(CaptureFrame(*frame));
    return session;
}

bool SaveSession(ui::FrameHost& app)
{
    const std::vector<uint8_t> blob = EncodeSession(CaptureSession(app));
    std::error_code error;
    const bool logFolderExists =
        !app.LogDirectory().empty() && std::filesystem::is_directory(app.LogDirectory(), error);
    // A folder the settings cannot hold (its name is not UTF-8) is left out as a gone one is, so
    // that it never costs the rest of the session.
    const std::string logLocation =
        logFolderExists && platform::IsValidUtf8(app.LogDirectory()) ? app.LogDirectory() : std::string();

    const settings::Key* const keys[] = {&settings::kVersion, &settings::kLogFileLocation, &settings::kSessionData};
    StoredValue before[std::size(keys)];
    for (std::size_t i = 0; i < std::size(keys); ++i)
        before[i] = Snapshot(*keys[i]);
    const bool saved = settings::WriteText(settings::kVersion, app.ProgramVersion()) &&
                       settings::WriteText(settings::kLogFileLocation, logLocation) &&
                       settings::WriteBinary(settings::kSessionData, blob);
    if (saved)
        return true;
    for (std::size_t i = 0; i < std::size(keys); ++i)
        PutBack(*keys[i], before[i]);
    const platform::SettingsStore* store = platform::CurrentSettingsStore();
    const QString where = store ? QString::fromStdString(store->Location()) : QString();
    const QString why = store ? QString::fromStdString(store->LastFailure()) : QString();
    // Where or why may be unknown (no store, or a value the store refused before writing): the
    // message then leaves that part out rather than show an empty one.
    QString text = QStringLiteral("The settings could not be saved");
    if (!where.isEmpty())
        text += QStringLiteral(" to ") + where;
    if (!why.isEmpty())
        text += QStringLiteral(": ") + why;
    app.Prompts().Message(text + QStringLiteral("; those saved before are kept."), ProgramCaption());
    return false;
}

bool LoadSession(ui::FrameHost& app)
{
    if (const platform::SettingsStore* store = platform::CurrentSettingsStore(); store && !store->DamagedCopy().empty())
        app.Prompts().Message(QStringLiteral("The settings in %1 could not be read. They are kept as %2, and the "
                                             "program starts with its defaults.")
                                  .arg(QString::fromStdString(store->Location()),
                                       QString::fromStdString(store->DamagedCopy())),
                              ProgramCaption(), ui::PromptButtons::Ok, ui::PromptIcon::Information);
    if (const platform::SettingsStore* store = platform::CurrentSettingsStore(); store && !store->ReadFailure().empty())
        app.Prompts().Message(QStringLiteral("The settings in %1 cannot be read (%2). The program starts with its "
                                             "defaults and leaves that file as it is.")
                                  .arg(QString::fromStdString(store->Location()),
                                       QString::fromStdString(store->ReadFailure())),
                              ProgramCaption(), ui::PromptButtons::Ok, ui::PromptIcon::Information);
    const std::optional<std::string> version = settings::ReadText(settings::kVersion);
    if (!version || *version != app.ProgramVersion())
        return false;
    app.LogDirectory() = settings::ReadText(settings::kLogFileLocation).value_or(std::string());
    const std::optional<std::vector<uint8_t>> data = settings::ReadBinary(settings::kSessionData);
    if (!data)
        return false;
    const std::optional<Session> session = DecodeSession(*data);
    if (!session)
        return false;

    app.RestoreDesiredOperatingMode(session->desiredOperatingMode);
    std::vector<CNMEAConnFrame*> frames;
    for (std::size_t i = 0; i < session->frames.size(); ++i) {
        CNMEAConnFrame* frame = app.OnFileNewConnection();
        // A connection that cannot be made now cannot be made for the next record either.
        if (frame == nullptr)
            break;
        frames.push_back(frame);
    }
    if (CMainFrame* main = app.MainFrame()) {
        main->m_autoSave = session->autoSave != 0;
        ApplyMainPlacement(*main, session->mainPlacement);
    }
    for (std::size_t i = 0; i < frames.size(); ++i)
        RestoreFrame(app, *frames[i], session->frames[i]);
    return true;
}

void RestoreFrame(ui::FrameHost& app, CNMEAConnFrame& frame, const ConnFrameSession& record)
{
    CNMEAConnDoc& document = frame.GetDocument();
    CMainFrame* main = app.MainFrame();
    // A port not there now is still the connection's: its open is refused and said, and the next
    // save keeps it for when its device is back.
    if (record.port <= 0) {
        document.m_wrapper.SetPort(0);
        document.m_wrapper.SetBaud(kFallbackBaudRate);
    } else {
        int baud = kFallbackBaudRate;
        if (app.Ports().HasBaud(record.baud)) {
            baud = record.baud;
            if (main != nullptr)
                main->SelectBaudRate(baud);
        }
        document.SetBaudRate(baud);
        if (main != nullptr)
            main->SelectPort(record.port);
        document.OpenPort(record.port);
        // Green only for a port that really opened; a refused one keeps the colour its error gave.
        if (main != nullptr && document.m_wrapper.IsOpen())
            main->ShowPortState(document);
    }

    for (CConnView* view : frame.Views()) {
        if (auto* data = dynamic_cast<CDataView*>(view))
            record.n2kColumns ? data->SetN2KColumns() : data->SetN183Columns();
        const ColumnWidths* slot = SlotOf(record, view->Kind());
        QHeaderView* header = HeaderOf(*view);
        if (slot != nullptr && header != nullptr)
            ApplyWidths(*header, *slot);
    }

    if (record.splitLeft >= 0)
        frame.RestoreSplit(record.splitLeft);
    ApplyFramePlacement(frame, record.placement, main);
    if (main != nullptr)
        main->ActivateFrame(&frame);
}

void OnMainFrameClose(ui::FrameHost& app)
{
    CMainFrame* main = app.MainFrame();
    if (main == nullptr)
        return;
    LastWishAnswer answer;
    if (!main->m_autoSave)
        answer = app.Prompts().AskLastWish();
    switch (DecideExit(main->m_autoSave, answer)) {
    case ExitAction::Save: SaveSession(app); break;
    case ExitAction::SaveAutomaticallyOn:
        main->m_autoSave = true;
        SaveSession(app);
        break;
    case ExitAction::SaveAutomaticallyOff:
        main->m_autoSave = false;
        SaveSession(app);
        break;
    case ExitAction::DeleteSession: settings::DeleteSession(); break;
    case ExitAction::Nothing: break;
    }
}

}  // namespace ui::session
