// CDataView: the "Data View" tab, the message list of one connection. One row per entry of the message
// store its column set shows (DataListModel). The highlighted row's message is the connection's
// highlighted message (conn_selection.h), which Details decodes, however the highlight moved, and none
// while no row is highlighted. A click, a right-click, a double click or Up/Down also makes an NMEA
// 2000 row's sender the shown device, so that activation, which highlights a row of the shown device,
// finds the highlight where the user left it; a double click opens the message, and the frame brings
// a tab forward: nothing else does, the first row highlighted after the column set came included.
// Through a port that closes and opens again (a rate change, a replug) the highlight stays on the same
// message: its row is highlighted again when it arrives again. Wherever the view moves the highlight
// itself, the keyboard's row goes with it. A header click sorts; a double click on a header divider
// fits the column to its texts. A right-click on the interval column switches between interval and
// frequency; on the PGN column of a message that carries a data instance it offers "Modify Data
// Instance". The Menu key and Shift+F10 bring up, at the highlighted row, the menu a
// right-click on the row's cell in the current column brings up, and where that column offers none,
// the row's own: its PGN cell's.
#pragma once

#include "ui/views/conn_view.h"
#include "ui/views/datalist/data_instance.h"
#include "ui/views/datalist/data_list_model.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CModDataInstDlg;
class QMenu;
class QTableView;

class CDataView final : public CConnView {
public:
    explicit CDataView(CNMEAConnDoc& document, QWidget* parent = nullptr);
    ~CDataView() override;

    void OnInitialUpdate() override;
    // Empties both message stores, which deletes every row.
    void Refresh() override;

    // The column sets, as a restored session chooses them; the mode (0 none, 1 NMEA 2000,
    // 2 NMEA 0183) as a saved session reads it.
    void SetN2KColumns();
    void SetN183Columns();
    int ColumnSetMode() const { return static_cast<int>(m_model->Columns()); }
    // What a saved session keeps of the columns: the set shown, or while none is (the port is
    // closed) the set shown last, none before any; and that set's column widths. Each set keeps
    // the widths its columns were given (by the user, a divider's fit or a restored session)
    // through every change of the set, a port that closes and opens again included.
    ui::datalist::ColumnSet KeptColumnSet() const;
    std::vector<int> KeptColumnWidths() const;

    // Commands 40039, 40040 and 40041. Modify Data Instance sends its message at once, outside the
    // command queue; a send the port or the library refuses is said with its reason.
    void OnShowFrequency();
    void OnShowInterval();
    void OnModifyDataInstance();

    // What a click on a row (a right-click's press included), a double click, a header click, a
    // divider double click and a right-click's menu do; the widgets' signals call these.
    void OnClick();
    void OnDblClick();
    void OnHeaderItemClick(int column);
    void OnHeaderDividerDblClick(int column);
    // The pop-up menu of a right-click on the column, or null when that column offers none; the
    // PGN column's menu also takes the selected row's message as the pending target.
    std::unique_ptr<QMenu> MakeContextMenu(int column);
    // On gaining activation: a row of the shown device is highlighted.
    void OnActivateView();

    ui::datalist::DataListModel& Model() const { return *m_model; }
    QTableView& List() const { return *m_list; }
    int ColumnUnit() const { return m_columnUnit; }
    int SelectedRow() const;

    // How the dialog runs; tests answer it without a modal loop.
    std::function<int(CModDataInstDlg& dialog)> m_runDialog;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnRowsRebuilt();
    // The set about to go keeps its columns' widths; the set that comes gets its own.
    void KeepColumnWidths();
    void ApplyColumnWidths();
    void OnFirstRowShown(ui::datalist::ColumnSet set, int entry);
    void ShowEntry(int entry, bool withNode);
    // The highlighted row's message becomes the connection's highlighted message, or none.
    void FollowHighlight();
    // The port closes: the highlighted message is kept by its store's key.
    void KeepHighlight();
    bool IsKept(ui::datalist::ColumnSet set, int entry) const;
    // A message arrived: the kept one gets its row highlighted and shown again.
    void OnArrived(ui::datalist::ColumnSet set, int entry);
    void HighlightRow(int row);
    void OnRClick(const QPoint& position);
    // The menu asked for from the keyboard, for the highlighted row, at that row.
    void OnKeyboardMenu();
    // The column headed "PGN", or -1.
    int PGNColumn() const;

    ui::datalist::DataListModel* m_model;
    QTableView* m_list;
    int m_columnUnit = 8;
    // By column set: its columns' widths when it was last shown; empty before it was.
    std::array<std::vector<int>, 3> m_setWidths;
    ui::datalist::ColumnSet m_lastColumns = ui::datalist::ColumnSet::None;
    // The message highlighted when the port closed, by its store's key: highlighted again when it
    // arrives after the port opens again, unless the user highlights a row first.
    struct KeptHighlight {
        ui::datalist::ColumnSet set;
        int64_t n2kKey;
        std::string n183Key;
    };
    std::optional<KeptHighlight> m_keptHighlight;
    // The view moves the highlight, not the user.
    bool m_highlightingItself = false;
    // Set by the PGN column's right-click, read by Modify Data Instance.
    std::optional<N2KMsg_s> m_pendingMessage;
    const ui::datalist::DataInstancePGN_s* m_pendingRow = nullptr;
};
