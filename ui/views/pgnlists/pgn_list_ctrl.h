// A check-box list of every PGN of the table: "EN." (the check box), "PGN" and "NAME". A header
// click sorts by that column (see PGNSortOrder). Every check change by the user (mouse or Space
// on the check box) toggles the row and emits EnablePGN or DisablePGN, which the parent view
// must handle synchronously (connect them directly); the parent may take the change back with
// Undo while it handles them.
#pragma once

#include "ui/views/focus_frame.h"
#include "ui/views/pgnlists/pgn_list_model.h"
#include "ui/views/pgnlists/pgn_rows.h"

#include <QTableView>

class CPGNListCtrl : public ui::CFocusShown<QTableView> {
    Q_OBJECT
public:
    // The fewest rows a list shows: a form lays it out no smaller.
    static constexpr int kMinVisibleRows = 6;

    explicit CPGNListCtrl(QWidget* parent = nullptr) : CPGNListCtrl(kNoPGNListKind, parent) {}

    // Tall enough for the header, kMinVisibleRows rows and the horizontal scroll bar.
    QSize minimumSizeHint() const override;

    // Fills the list from the PGN table, unticked, in ascending PGN order.
    virtual void Populate();
    // 0 the receive list, 1 the transmit list, 2 neither.
    int32_t GetListKind() const { return m_model.Kind(); }

    // The first row whose PGN is the given one, -1 when none.
    int FindItemByPGN(uint32_t pgn) const { return m_model.FindRow(pgn); }
    uint32_t ItemPGN(int row) const { return m_model.Row(row).pgn; }
    bool IsChecked(int row) const { return m_model.Row(row).checked; }
    int RowCount() const { return m_model.rowCount(); }
    // Changes a check mark without emitting anything.
    void SetCheck(int row, bool checked) { m_model.SetChecked(row, checked); }
    void UncheckAll() { m_model.UncheckAll(); }
    // Adds a row and re-sorts the list by the order chosen last.
    void AddRow(PGNListRow row);
    // Takes the user's change of the row back, emitting nothing.
    void Undo(int row);

    // A click on the header of a column.
    void OnHeaderItemClick(int column);
    const PGNSortOrder& SortOrder() const { return m_order; }
    CPGNListModel& Model() { return m_model; }

signals:
    void EnablePGN(CPGNListCtrl* list, int row);
    void DisablePGN(CPGNListCtrl* list, int row);

protected:
    CPGNListCtrl(int32_t kind, QWidget* parent);
    // Rows as tall as the font's lines.
    void changeEvent(QEvent* event) override;

private:
    CPGNListModel m_model;
    PGNSortOrder m_order;
};

class CTxPGNListCtrl : public CPGNListCtrl {
    Q_OBJECT
public:
    explicit CTxPGNListCtrl(QWidget* parent = nullptr) : CPGNListCtrl(kTransmitList, parent) {}
};
