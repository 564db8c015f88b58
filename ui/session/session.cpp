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
#include "ui/session/codec/split_clients.h"
#include "ui/session/last_wish.h"
#include "ui/views/conn_view.h"
#include "ui/views/datalist/data_view.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QMdiArea>
#include <QResizeEvent>
#include <QScreen>
#include <QTableView>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <span>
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

// The size of the area connection frames are shown in: the main window's MDI area. Before the
// main window is shown, the area its layout gives for the size the window will have: a maximised
// one takes its screen's available size.
QSize FrameAreaSize(CMainFrame* main)
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (main == nullptr)
        return primary != nullptr ? primary->availableGeometry().size() : QSize(640, 480);
    QMdiArea& area = main->MdiArea();
    if (main->isVisible())
        return area.viewport()->size();
    if (QLayout* layout = main->layout())
        layout->activate();
    const QSize chrome = main->size() - area.contentsRect().size();
    QSize outer = main->size();
    if (main->windowState() & Qt::WindowMaximized) {
        const QScreen* screen = QGuiApplication::screenAt(main->geometry().center());
        if (screen == nullptr)
            screen = primary;
        if (screen != nullptr)
            outer = screen->availableGeometry().size();
    }
    return (outer - chrome).expandedTo(QSize(1, 1));
}

// A restored frame's place, kept within the main window's area while that area takes its final
// size (a window manager maximises the main window only after it is shown): whenever the area is
// resized the stored place is fitted to it again, until the frame is moved or resized otherwise.
class RestoredPlace final : public QObject {
public:
    RestoredPlace(CNMEAConnFrame& frame, const Area& stored) : QObject(&frame), m_frame(frame), m_stored(stored)
    {
        if (QWidget* area = frame.parentWidget())
            area->installEventFilter(this);
    }

    void FitInto(const QSize& area)
    {
        const Area room{0, 0, area.width(), area.height()};
        const std::optional<Area> fitted = FitOntoScreens(m_stored, std::span<const Area>(&room, 1));
        if (!fitted)
            return;
        m_fitted = RectOf(*fitted);
        m_frame.SetNormalGeometry(m_fitted);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Resize || watched != m_frame.parentWidget())
            return false;
        if (m_frame.NormalGeometry() == m_fitted) {
            FitInto(static_cast<QResizeEvent*>(event)->size());
        } else {
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    CNMEAConnFrame& m_frame;
    Area m_stored;
    QRect m_fitted;
};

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
    default: return static_cast<Slot>(nullptr);
    }
}

QHeaderView* HeaderOf(const CConnView& view)
{
    auto* list = view.findChild<QTableView*>();
    return list ? list->horizontalHeader() : nullptr;
}

ColumnWidths WidthsOf(const std::vector<int>& sizes)
{
    ColumnWidths columns;
    columns.count = static_cast<int32_t>(sizes.size());
    const std::size_t shown = std::min(sizes.size(), kWidthSlots);
    for (std::size_t i = 0; i < shown; ++i)
        columns.widths[i] = sizes[i];
    return columns;
}

ColumnWidths WidthsOf(const QHeaderView& header)
{
    std::vector<int> sizes;
    for (int i = 0; i < header.count(); ++i)
        sizes.push_back(header.sectionSize(i));
    return WidthsOf(sizes);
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

// Places the frame as stored, all but a maximised state, which only the frame that ends active
// takes (a frame activated after it would take it over).
void ApplyFramePlacement(CNMEAConnFrame& frame, const WindowPlacement& placement, CMainFrame* main)
{
    if (!placement.IsUsable())
        return;
    if (frame.isMaximized() || frame.isMinimized())
        frame.showNormal();
    auto* place = new RestoredPlace(frame, NormalAreaOf(placement));
    place->FitInto(FrameAreaSize(main));
    if (IsMinimizedShow(placement.showCmd))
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
        // While its port is closed the message list shows no columns: it keeps those it showed last.
        const auto* data = dynamic_cast<const CDataView*>(view);
        *slot = data != nullptr ? WidthsOf(data->KeptColumnWidths()) : WidthsOf(*header);
        if (data != nullptr)
            record.n2kColumns = data->KeptColumnSet() == datalist::ColumnSet::N2K;
    }
    record.port = StoredPort(document.Port());
    record.baud = document.Baud();
    record.portBaud = document.GatewayPortBaud();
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

std::vector<int32_t> CaptureSplitClients(const ui::FrameHost& app)
{
    std::vector<int32_t> widths;
    for (const CNMEAConnFrame* frame : app.ConnFrames())
        widths.push_back(frame->SplitClientWidth());
    return widths;
}

bool SaveSession(ui::FrameHost& app)
{
    const std::vector<uint8_t> blob = EncodeSession(CaptureSession(app));
    const std::string splitClients = SplitClientsText(CaptureSplitClients(app));
    std::error_code error;
    const bool logFolderExists =
        !app.LogDirectory().empty() && std::filesystem::is_directory(app.LogDirectory(), error);
    // A folder the settings cannot hold (its name is not UTF-8) is left out as a gone one is, so
    // that it never costs the rest of the session.
    const std::string logLocation =
        logFolderExists && platform::IsValidUtf8(app.LogDirectory()) ? app.LogDirectory() : std::string();

    const settings::Key* const keys[] = {&settings::kVersion, &settings::kLogFileLocation, &settings::kSessionData,
                                         &settings::kSplitClients};
    StoredValue before[std::size(keys)];
    for (std::size_t i = 0; i < std::size(keys); ++i)
        before[i] = Snapshot(*keys[i]);
    const bool saved = settings::WriteText(settings::kVersion, app.ProgramVersion()) &&
                       settings::WriteText(settings::kLogFileLocation, logLocation) &&
                       settings::WriteBinary(settings::kSessionData, blob) &&
                       settings::WriteText(settings::kSplitClients, splitClients);
    if (saved)
        return true;
    for (std::size_t i = 0; i < std::size(keys); ++i)
        PutBack(*keys[i], before[i]);
    const platform::SettingsStore* store = platform::CurrentSettingsStore();
    const QString where = store ? QString::fromStdString(store->Location()) : QString();
    const QString why = store ? QString::fromStdString(store->LastFailure()) : QString();
    // Where or why may be unknown (no store, or a value the store refused before writing): the
    // message then leaves that part out rather than show an empty one. Only a store with a place
    // can have kept earlier settings.
    QString text = QStringLiteral("The settings could not be saved");
    if (!where.isEmpty())
        text += QStringLiteral(" to ") + where;
    if (!why.isEmpty())
        text += QStringLiteral(": ") + why;
    text += where.isEmpty() ? QStringLiteral(".") : QStringLiteral("; those saved before are kept.");
    app.Prompts().Message(text, ProgramCaption());
    return false;
}

namespace {

// Puts the stored session value that could not be read whole aside as it is (a blob, or whatever
// stands in its place), under the first free name of the damaged sessions' section (or the name
// of a copy of the very same value already there), before a save replaces it. The name, or
// nothing with the store's reason when it could not be kept.
std::optional<std::string> KeepAside(std::string& why)
{
    platform::SettingsStore* store = platform::CurrentSettingsStore();
    if (store == nullptr)
        return std::nullopt;
    const settings::Key& stored = settings::kSessionData;
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? std::string("Data") : "Data." + std::to_string(n);
        if (store->SameValue(settings::kDamagedSessionSection, name, stored.section, stored.name))
            return name;
        if (store->Contains(settings::kDamagedSessionSection, name))
            continue;
        if (store->CopyValue(stored.section, stored.name, settings::kDamagedSessionSection, name))
            return name;
        why = store->LastFailure();
        return std::nullopt;
    }
}

// Says at start that the stored session could not be read whole, how much of it came back and
// where what was stored is kept.
void SayDamagedSession(ui::FrameHost& app, std::size_t restored)
{
    const platform::SettingsStore* store = platform::CurrentSettingsStore();
    const QString where = store ? QString::fromStdString(store->Location()) : QString();
    const QString cameBack = restored == 0   ? QStringLiteral("no connection came back")
                             : restored == 1 ? QStringLiteral("1 connection came back")
                                             : QStringLiteral("%1 connections came back").arg(restored);
    QString text = QStringLiteral("The session saved in %1 could not be read whole; %2.").arg(where, cameBack);
    std::string why;
    if (const std::optional<std::string> name = KeepAside(why))
        text += QStringLiteral(" What was stored is kept in its section [%1] as \"%2\".")
                    .arg(QString::fromUtf8(settings::kDamagedSessionSection.data(),
                                           static_cast<qsizetype>(settings::kDamagedSessionSection.size())),
                         QString::fromStdString(*name));
    else
        text += QStringLiteral(" What was stored could not be kept aside%1, so the next save replaces it.")
                    .arg(why.empty() ? QString() : QStringLiteral(" (%1)").arg(QString::fromStdString(why)));
    app.Prompts().Message(text, ProgramCaption(), ui::PromptButtons::Ok, ui::PromptIcon::Warning);
}

bool IsMaximizedRecord(const ConnFrameSession& record)
{
    return record.placement.IsUsable() && record.placement.showCmd == WindowPlacement::kShowMaximized;
}

}  // namespace

bool LoadSession(ui::FrameHost& app)
{
    if (const platform::SettingsStore* store = platform::CurrentSettingsStore(); store && !store->DamagedCopy().empty())
        app.Prompts().Message(QStringLiteral("The settings in %1 could not be read. They are kept as %2, and the "
                                             "program starts with its defaults.")
                                  .arg(QString::fromStdString(store->Location()),
                                       QString::fromStdString(store->DamagedCopy())),
                              ProgramCaption(), ui::PromptButtons::Ok, ui::PromptIcon::Information);
    const platform::SettingsStore* store = platform::CurrentSettingsStore();
    if (store && !store->ReadFailure().empty()) {
        const QString why = QString::fromStdString(store->ReadFailure());
        // A store with no place has no folder to keep anything in: the port map lives in the same
        // one, so no port is numbered either.
        const QString text =
            store->Location().empty()
                ? QStringLiteral("There is no configuration folder: %1. The program starts with its defaults, cannot "
                                 "save its settings, and gives serial devices no port numbers.")
                      .arg(why)
                : QStringLiteral("The settings in %1 cannot be read (%2). The program starts with its defaults and "
                                 "leaves that file as it is.")
                      .arg(QString::fromStdString(store->Location()), why);
        app.Prompts().Message(text, ProgramCaption(), ui::PromptButtons::Ok, ui::PromptIcon::Information);
    }
    const std::optional<std::string> version = settings::ReadText(settings::kVersion);
    if (!version || *version != app.ProgramVersion())
        return false;
    app.LogDirectory() = settings::ReadText(settings::kLogFileLocation).value_or(std::string());
    const std::optional<std::vector<uint8_t>> data = settings::ReadBinary(settings::kSessionData);
    if (!data) {
        // A value that is there but is no blob at all (a text, or a blob's text cut before its
        // end) holds no session either: said and kept aside as a blob that holds none.
        if (settings::Contains(settings::kSessionData))
            SayDamagedSession(app, 0);
        return false;
    }
    const SessionReading reading = ReadSession(*data);
    if (!reading.session) {
        SayDamagedSession(app, 0);
        return false;
    }
    const Session& session = *reading.session;
    const std::vector<int32_t> splitClients =
        ParseSplitClients(settings::ReadText(settings::kSplitClients).value_or(std::string()), session.frames.size());

    app.RestoreDesiredOperatingMode(session.desiredOperatingMode);
    std::vector<CNMEAConnFrame*> frames;
    for (std::size_t i = 0; i < session.frames.size(); ++i) {
        CNMEAConnFrame* frame = app.OnFileNewConnection();
        // A connection that cannot be made now cannot be made for the next record either.
        if (frame == nullptr)
            break;
        frames.push_back(frame);
    }
    CMainFrame* main = app.MainFrame();
    if (main != nullptr) {
        main->m_autoSave = session.autoSave != 0;
        ApplyMainPlacement(*main, session.mainPlacement);
    }
    for (std::size_t i = 0; i < frames.size(); ++i)
        RestoreFrame(app, *frames[i], session.frames[i], splitClients.empty() ? 0 : splitClients[i]);
    // The maximised frame was the active one: it ends active and maximised; without one, the last.
    if (!frames.empty()) {
        std::size_t front = frames.size() - 1;
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (IsMaximizedRecord(session.frames[i]))
                front = i;
        if (main != nullptr)
            main->ActivateFrame(frames[front]);
        if (IsMaximizedRecord(session.frames[front]))
            frames[front]->showMaximized();
    }
    if (!reading.whole)
        SayDamagedSession(app, frames.size());
    return true;
}

void RestoreFrame(ui::FrameHost& app, CNMEAConnFrame& frame, const ConnFrameSession& record, int splitClient)
{
    CNMEAConnDoc& document = frame.GetDocument();
    CMainFrame* main = app.MainFrame();
    // The rate is kept, with a port or without one, so that the port chosen later opens at it.
    int baud = kFallbackBaudRate;
    if (app.Ports().HasBaud(record.baud)) {
        baud = record.baud;
        if (main != nullptr)
            main->SelectBaudRate(baud);
    }
    // A port not there now is still the connection's: its open is refused and said, and the next
    // save keeps it for when its device is back.
    if (record.port <= 0) {
        document.StorePort(0, baud);
    } else {
        document.SetBaudRate(baud);
        if (main != nullptr)
            main->SelectPort(record.port);
        document.OpenPort(record.port);
        // Green only for a port that really opened; a refused one keeps the colour its error gave.
        if (main != nullptr && document.IsPortOpen())
            main->ShowPortState(document);
    }

    for (CConnView* view : frame.Views()) {
        // A message list that had no column set yet (no message ever came) is left without one,
        // so that a save with nothing changed stores what was restored.
        auto* data = dynamic_cast<CDataView*>(view);
        if (data != nullptr && (record.n2kColumns || record.dataView.count > 0))
            record.n2kColumns ? data->SetN2KColumns() : data->SetN183Columns();
        const ColumnWidths* slot = SlotOf(record, view->Kind());
        QHeaderView* header = HeaderOf(*view);
        if (slot != nullptr && header != nullptr)
            ApplyWidths(*header, *slot);
    }

    if (record.splitLeft >= 0)
        frame.RestoreSplit(record.splitLeft, splitClient);
    ApplyFramePlacement(frame, record.placement, main);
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
