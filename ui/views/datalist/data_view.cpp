/*
 * Shows one connection's message list and keeps the connection's highlighted message in step with
 * the table's selection. The constructor wires header, table and model signals to handlers, and
 * each selection change runs FollowHighlight. Clicks also make an NMEA 2000 row's sender the shown
 * device through ShowEntry. When the port closes, KeepHighlight stores the highlighted message by
 * its store key; OnArrived or OnFirstRowShown highlight it again when it comes back, unless the
 * user highlights a row first. Column widths are saved per column set before each model reset and
 * applied again after it.
 */
#include "ui/views/datalist/data_view.h"

#include "link/app/error_texts.h"
#include "ui/common/caption.h"
#include "ui/common/command_ids.h"
#include "ui/common/prompts.h"
#include "ui/common/text.h"
#include "ui/document/conn_doc.h"
#include "ui/views/datalist/mod_data_inst_dlg.h"
#include "ui/views/list_helpers.h"

#include <QAction>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

#include <algorithm>
#include <utility>

using ui::datalist::ColumnSet;
using ui::datalist::DataListModel;
using ui::datalist::IntervalForm;

namespace {

// The average character width comes from this run of letters and digits: with a total advance of
// 434 pixels, 434 / 62 + 1 gives a unit of 8.
constexpr char kUnitText[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kUnitTextLength = 62;

// Returns the stored entry at that index, or null when the store does not hold it, so callers need
// no separate Holds check.
template <class Store>
const typename Store::Entry* EntryOf(const Store& store, int entry)
{
    return store.Holds(entry) ? &store.entries[static_cast<std::size_t>(entry)] : nullptr;
}

}  // namespace

CDataView::CDataView(CNMEAConnDoc& document, QWidget* parent)
    : CConnView(ui::ViewKind::Data, document, parent),
      m_model(new DataListModel(document.N2KMessages(), document.N183Messages(), this))
{
    ui::CReportListCtrl* list = ui::AddReportList(*this, m_model);
    m_list = list;
    QHeaderView* header = m_list->horizontalHeader();
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);

    m_columnUnit = QFontMetrics(header->font()).horizontalAdvance(QLatin1String(kUnitText)) / kUnitTextLength + 1;

    // The table would fit a column to its own measure; the divider's double click fits it here.
    QObject::disconnect(header, &QHeaderView::sectionHandleDoubleClicked, m_list, nullptr);
    QObject::connect(header, &QHeaderView::sectionHandleDoubleClicked, this,
                     [this](int column) { OnHeaderDividerDblClick(column); });
    QObject::connect(header, &QHeaderView::sectionClicked, this, [this](int column) { OnHeaderItemClick(column); });
    QObject::connect(m_list, &QTableView::clicked, this, [this] { OnClick(); });
    QObject::connect(m_list, &QTableView::doubleClicked, this, [this] { OnDblClick(); });
    QObject::connect(m_list, &QTableView::customContextMenuRequested, this,
                     [this](const QPoint& position) { OnRClick(position); });
    // The old set's widths are read before the reset, while its columns still exist; the new set's
    // widths are applied after the reset.
    QObject::connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { KeepColumnWidths(); });
    QObject::connect(m_model, &QAbstractItemModel::modelReset, this, [this] { OnRowsRebuilt(); });
    QObject::connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this] { FollowHighlight(); });
    // The list's own keyboard and focus hooks reuse the click and activation handlers, so Up/Down
    // and a right-click press show the row's device as a click does.
    list->onArrowKey = [this] { OnClick(); };
    list->onRightClick = [this] { OnClick(); };
    list->onFocusIn = [this] { OnActivateView(); };
    list->onKeyboardMenu = [this] { OnKeyboardMenu(); };
    m_model->firstRowShown = [this](ColumnSet set, int entry) { OnFirstRowShown(set, entry); };
    m_runDialog = [](CModDataInstDlg& dialog) { return dialog.exec(); };
}

CDataView::~CDataView() = default;

void CDataView::OnInitialUpdate()
{
    CNMEAConnDoc& doc = GetDocument();
    // A new operating mode can change the gateway family, and with it the columns the model
    // offers.
    Listen(doc.Events().OperatingModeReceived, [this](OperatingMode_e) {
        m_model->ChooseColumnsForFamily(GetDocument().GatewayFamily());
        return 0;
    });
    // KeepHighlight runs before the model handles the close, while the connection's highlight
    // still names the message. If the model resets, FollowHighlight runs and clears that highlight
    // once no row is highlighted.
    Listen(doc.Events().PortClosed, [this] {
        KeepHighlight();
        m_model->OnPortClosed();
        return 0;
    });
    // Arrivals matter here only while a highlight is kept.
    Listen(doc.N2KMessages().Updated, [this](const N2KMsg_s&, int entry) {
        if (m_keptHighlight)
            OnArrived(ColumnSet::N2K, entry);
        return 0;
    });
    Listen(doc.N183Messages().Updated, [this](const N183Msg_s&, int entry) {
        if (m_keptHighlight)
            OnArrived(ColumnSet::N183, entry);
        return 0;
    });
    Listen(doc.Events().NodeRemoved, [this](unsigned char address) {
        m_model->OnNodeRemoved(address);
        // The highlighted row may have gone with the device.
        FollowHighlight();
        return 0;
    });
    // Emptied stores take the rows, and the highlighted one, with them.
    const auto follow = [this] {
        FollowHighlight();
        return 0;
    };
    Listen(doc.N2KMessages().Cleared, follow);
    Listen(doc.N183Messages().Cleared, follow);
}

// Only a highlight whose store still holds its entry is recorded. NMEA 2000 entries are matched
// later by their integer key, NMEA 0183 entries by their string key.
void CDataView::KeepHighlight()
{
    CNMEAConnDoc& doc = GetDocument();
    const CConnSelection::Message& highlighted = doc.Selection().Highlighted();
    if (highlighted.store == SelectedStore_e::N2K && doc.N2KMessages().Holds(highlighted.entry))
        m_keptHighlight = KeptHighlight{ColumnSet::N2K, EntryOf(doc.N2KMessages(), highlighted.entry)->key, {}};
    else if (highlighted.store == SelectedStore_e::N183 && doc.N183Messages().Holds(highlighted.entry))
        m_keptHighlight = KeptHighlight{ColumnSet::N183, 0, EntryOf(doc.N183Messages(), highlighted.entry)->key};
}

// True only when a highlight is kept for this set, the model shows that same set, and the entry's
// store key equals the kept key. An index outside its store never matches.
bool CDataView::IsKept(ColumnSet set, int entry) const
{
    if (!m_keptHighlight || m_keptHighlight->set != set || m_model->Columns() != set)
        return false;
    CNMEAConnDoc& doc = GetDocument();
    if (set == ColumnSet::N2K) {
        const auto* stored = EntryOf(doc.N2KMessages(), entry);
        return stored != nullptr && stored->key == m_keptHighlight->n2kKey;
    }
    const auto* stored = EntryOf(doc.N183Messages(), entry);
    return stored != nullptr && stored->key == m_keptHighlight->n183Key;
}

// The model publishes before the row lookup. When the entry still has no row, the highlight stays
// kept for a later arrival.
void CDataView::OnArrived(ColumnSet set, int entry)
{
    if (!IsKept(set, entry))
        return;
    m_model->Publish();
    const int row = m_model->RowOfEntry(entry);
    if (row < 0)
        return;
    m_keptHighlight.reset();
    HighlightRow(row);
    ShowEntry(entry, true);
}

// The flag is saved and restored rather than cleared, so nested calls keep the outer value.
// FollowHighlight, run by the selection change, sees the flag set and does not drop the kept
// highlight.
void CDataView::HighlightRow(int row)
{
    const bool wasHighlighting = std::exchange(m_highlightingItself, true);
    ui::HighlightRow(*m_list, row);
    m_highlightingItself = wasHighlighting;
}

void CDataView::FollowHighlight()
{
    const int row = SelectedRow();
    // A row the user highlights is the one to keep.
    if (row >= 0 && !m_highlightingItself)
        m_keptHighlight.reset();
    // No highlighted row gives entry -1, which no store holds, so the connection's highlighted
    // message is cleared.
    const int entry = row < 0 ? -1 : m_model->EntryAt(row);
    CNMEAConnDoc& doc = GetDocument();
    CConnSelection& selection = doc.Selection();
    if (m_model->Columns() == ColumnSet::N2K && doc.N2KMessages().Holds(entry))
        selection.Highlight(SelectedStore_e::N2K, entry);
    else if (m_model->Columns() == ColumnSet::N183 && doc.N183Messages().Holds(entry))
        selection.Highlight(SelectedStore_e::N183, entry);
    else
        selection.ClearMessage();
}

void CDataView::Refresh()
{
    // Dropping the kept highlight first means a message arriving after the stores are emptied is
    // not highlighted again.
    m_keptHighlight.reset();
    GetDocument().ClearMessages();
}

void CDataView::SetN2KColumns() { m_model->SetColumnSet(ColumnSet::N2K); }

void CDataView::SetN183Columns() { m_model->SetColumnSet(ColumnSet::N183); }

void CDataView::OnRowsRebuilt()
{
    ApplyColumnWidths();
    // A rebuild leaves no row highlighted.
    FollowHighlight();
}

void CDataView::KeepColumnWidths()
{
    const ColumnSet set = m_model->Columns();
    // With no set shown there are no columns to keep.
    if (set == ColumnSet::None)
        return;
    m_setWidths[static_cast<std::size_t>(set)] = KeptColumnWidths();
}

void CDataView::ApplyColumnWidths()
{
    const ColumnSet set = m_model->Columns();
    const auto columns = ui::datalist::ColumnsOf(set);
    const std::vector<int>& kept = m_setWidths[static_cast<std::size_t>(set)];
    // Kept widths are used only when their count matches the set's columns. Otherwise each column
    // gets widthUnits times the character unit, so 10 units at a unit of 8 give 80 pixels.
    const bool own = kept.size() == columns.size();
    for (std::size_t c = 0; c < columns.size(); ++c)
        m_list->setColumnWidth(static_cast<int>(c), own ? kept[c] : columns[c].widthUnits * m_columnUnit);
    // m_lastColumns only ever names a real set, for KeptColumnSet and KeptColumnWidths while none
    // is shown.
    if (set != ColumnSet::None)
        m_lastColumns = set;
}

ColumnSet CDataView::KeptColumnSet() const
{
    return m_model->Columns() != ColumnSet::None ? m_model->Columns() : m_lastColumns;
}

std::vector<int> CDataView::KeptColumnWidths() const
{
    // While none is shown, the last set's saved widths stand in. Before any set was shown this is
    // the None slot, which nothing fills, so the result is empty.
    if (m_model->Columns() == ColumnSet::None)
        return m_setWidths[static_cast<std::size_t>(m_lastColumns)];
    std::vector<int> widths;
    for (int c = 0; c < m_model->columnCount(); ++c)
        widths.push_back(m_list->columnWidth(c));
    return widths;
}

int CDataView::SelectedRow() const
{
    // Only the first selected row counts; the result is -1 when nothing is selected.
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void CDataView::ShowEntry(int entry, bool withNode)
{
    CNMEAConnDoc& doc = GetDocument();
    CConnSelection& selection = doc.Selection();
    // Only an NMEA 2000 message has a source to show as the device; an NMEA 0183 entry is only
    // highlighted.
    if (m_model->Columns() == ColumnSet::N2K) {
        const auto* stored = EntryOf(doc.N2KMessages(), entry);
        if (stored == nullptr)
            return;
        selection.Highlight(SelectedStore_e::N2K, entry);
        if (withNode)
            selection.ShowDevice(stored->message.source);
    } else if (m_model->Columns() == ColumnSet::N183) {
        if (doc.N183Messages().Holds(entry))
            selection.Highlight(SelectedStore_e::N183, entry);
    }
}

void CDataView::OnFirstRowShown(ColumnSet set, int entry)
{
    // A kept message that already arrived before the first row was shown takes the highlight.
    // Otherwise row 0 is highlighted and the entry the model reports is shown.
    const int arrived = m_model->FirstRowArrival();
    if (IsKept(set, arrived) && m_model->RowOfEntry(arrived) >= 0) {
        m_keptHighlight.reset();
        HighlightRow(m_model->RowOfEntry(arrived));
        ShowEntry(arrived, true);
    } else {
        if (m_model->rowCount() > 0)
            HighlightRow(0);
        ShowEntry(entry, true);
    }
}

void CDataView::OnClick()
{
    // Any click by the user ends waiting for the kept message.
    m_keptHighlight.reset();
    const int row = SelectedRow();
    if (row >= 0)
        ShowEntry(m_model->EntryAt(row), true);
}

void CDataView::OnDblClick()
{
    OnClick();
    // The message opens only when the click left a row selected.
    if (SelectedRow() >= 0)
        GetDocument().Selection().OpenMessage();
}

void CDataView::OnHeaderItemClick(int column) { m_model->SortByColumn(column); }

void CDataView::OnHeaderDividerDblClick(int column) { ui::FitColumnToTexts(*m_list, column); }

std::unique_ptr<QMenu> CDataView::MakeContextMenu(int column)
{
    const std::string header = m_model->HeaderText(column);
    // The interval column is recognised by either of its headers, so the menu works in both forms;
    // the checkmarks show the current form.
    if (header == ui::datalist::kIntervalHeader || header == ui::datalist::kFrequencyHeader) {
        auto menu = std::make_unique<QMenu>(this);
        QAction* frequency = menu->addAction(QStringLiteral("Frequency (Hz)"), this, [this] { OnShowFrequency(); });
        frequency->setData(ui::ID_SHOW_FREQUENCY);
        frequency->setCheckable(true);
        frequency->setChecked(m_model->HeaderIntervalForm() == IntervalForm::Hertz);
        QAction* interval = menu->addAction(QStringLiteral("Interval (second)"), this, [this] { OnShowInterval(); });
        interval->setData(ui::ID_SHOW_INTERVAL);
        interval->setCheckable(true);
        interval->setChecked(m_model->HeaderIntervalForm() == IntervalForm::Seconds);
        return menu;
    }
    // Modify Data Instance needs the NMEA 2000 PGN column, a selected row, a PGN found in the data
    // instance table and at least one field offered for the message.
    if (header != "PGN" || m_model->Columns() != ColumnSet::N2K)
        return nullptr;
    const int row = SelectedRow();
    const auto* stored = EntryOf(GetDocument().N2KMessages(), m_model->EntryAt(row));
    if (row < 0 || stored == nullptr)
        return nullptr;
    const ui::datalist::DataInstancePGN_s* target = ui::datalist::FindDataInstancePGN(stored->message.pgn);
    if (target == nullptr || ui::datalist::OfferedInstanceFields(stored->message, *target).empty())
        return nullptr;
    // The message is copied and the table row remembered, so the command, run after the menu
    // closes, works on the message the menu was opened for.
    m_pendingMessage = stored->message;
    m_pendingRow = target;
    auto menu = std::make_unique<QMenu>(this);
    QAction* modify = menu->addAction(QStringLiteral("Modify Data Instance"), this, [this] { OnModifyDataInstance(); });
    modify->setData(ui::ID_MODIFY_DATA_INSTANCE);
    return menu;
}

void CDataView::OnRClick(const QPoint& position)
{
    // A press to the right of the last column gives -1 and no menu.
    const int column = m_list->columnAt(position.x());
    if (column < 0)
        return;
    if (std::unique_ptr<QMenu> menu = MakeContextMenu(column))
        menu->exec(m_list->viewport()->mapToGlobal(position));
}

void CDataView::OnKeyboardMenu()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    // The current column's menu is tried first. Where it offers none, the PGN column's menu stands
    // in, placed at the highlighted row.
    int column = m_list->currentIndex().column();
    std::unique_ptr<QMenu> menu = column >= 0 ? MakeContextMenu(column) : nullptr;
    if (menu == nullptr) {
        column = PGNColumn();
        menu = column >= 0 ? MakeContextMenu(column) : nullptr;
    }
    if (menu != nullptr)
        menu->exec(ui::RowMenuPlace(*m_list, row, column));
}

int CDataView::PGNColumn() const
{
    for (int column = 0; column < m_model->columnCount(); ++column)
        if (m_model->HeaderText(column) == "PGN")
            return column;
    return -1;
}

void CDataView::OnShowFrequency() { m_model->SetHeaderIntervalForm(IntervalForm::Hertz); }

void CDataView::OnShowInterval() { m_model->SetHeaderIntervalForm(IntervalForm::Seconds); }

void CDataView::OnModifyDataInstance()
{
    if (!m_pendingMessage || m_pendingRow == nullptr)
        return;
    // Working on a copy keeps the chosen message fixed while the dialog runs.
    const N2KMsg_s chosen = *m_pendingMessage;
    CModDataInstDlg dialog(chosen, *m_pendingRow, GetDocument().Prompts(), this);
    if (m_runDialog(dialog) != QDialog::Accepted)
        return;
    const auto fields = ui::datalist::OfferedInstanceFields(chosen, *m_pendingRow);
    // The dialog's field is checked again against the fields offered for the message. Both values
    // must lie between 0 and that field's maximum before they are narrowed to uint8_t; with a
    // maximum of 13, a new value of 14 returns without sending.
    const auto field = std::find_if(fields.begin(), fields.end(), [&](const ui::datalist::InstanceField& f) {
        return f.fieldNumber == dialog.SelectedField();
    });
    if (field == fields.end())
        return;
    const auto inField = [&](int value) { return value >= 0 && value <= field->maximum; };
    if (!inField(dialog.CurrentValue()) || !inField(dialog.NewValue()))
        return;
    std::optional<N2KMsg_s> message = ui::datalist::BuildWriteFieldsMessage(
        chosen, field->fieldNumber, static_cast<uint8_t>(dialog.CurrentValue()), static_cast<uint8_t>(dialog.NewValue()));
    if (!message)
        return;
    // The port may have closed while the dialog was open.
    CNMEAConnDoc& doc = GetDocument();
    QString reason;
    if (!doc.IsPortOpen())
        reason = QStringLiteral("the port is not open");
    else if (const int status = doc.SendN2KMessage(*message); status < 0)
        reason = ui::FromCp1252(FormatErrorCode(status));
    // Nothing is said after a send that succeeds.
    if (!reason.isEmpty())
        doc.Prompts().Message(QStringLiteral("The new data instance for address %1 was not sent: %2.")
                                  .arg(static_cast<int>(chosen.source))
                                  .arg(reason),
                              ui::ProgramCaption());
}

void CDataView::OnActivateView()
{
    // Only the NMEA 2000 set has devices to match.
    if (m_model->Columns() != ColumnSet::N2K)
        return;
    CNMEAConnDoc& doc = GetDocument();
    CConnSelection& selection = doc.Selection();
    if (!selection.Shown().shown)
        return;
    const uint8_t address = selection.Shown().address;
    // A highlight already on a message of the shown device is left where the user put it.
    if (selection.Highlighted().store == SelectedStore_e::N2K) {
        const auto* shown = EntryOf(doc.N2KMessages(), selection.Highlighted().entry);
        if (shown != nullptr && shown->message.source == address)
            return;
    }
    // Otherwise the first row, in the current order, that the shown device sent is highlighted.
    // With no such row the highlight is left unchanged.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const int entry = m_model->EntryAt(row);
        const auto* stored = EntryOf(doc.N2KMessages(), entry);
        if (stored == nullptr || stored->message.source != address)
            continue;
        ui::HighlightRow(*m_list, row);
        selection.Highlight(SelectedStore_e::N2K, entry);
        return;
    }
}

void CDataView::showEvent(QShowEvent* event)
{
    CConnView::showEvent(event);
    // Becoming visible counts as activation.
    OnActivateView();
}

CConnView* ui::MakeDataView(CNMEAConnDoc& document, QWidget* parent)
{
    return new CDataView(document, parent);
}
