// The rows of one PGN enable list control: check box, PGN and name, keyed by the PGN. A check
// change by the user goes through setData, which toggles the row and then tells the control's
// handler at once, before setData returns, so the handler may take the change back (Undo).
// Sorting re-orders the rows once, by the control's chosen order; nothing re-sorts on its own.
#pragma once

#include "ui/views/pgnlists/pgn_rows.h"

#include <QAbstractTableModel>
#include <QColor>

#include <functional>
#include <vector>

class CPGNListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kCheckColumn = 0, kPGNColumn = 1, kNameColumn = 2, kColumnCount = 3 };
    // The item data of a row: its PGN.
    static constexpr int kPGNRole = Qt::UserRole;
    // The text colour of the seven orange PGNs in the receive list.
    static QColor OrangeColour() { return QColor(170, 85, 0); }

    explicit CPGNListModel(int32_t kind, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    int32_t Kind() const { return m_kind; }
    // Called with the row and whether it was ticked before the user's change.
    void SetToggleHandler(std::function<void(int row, bool wasTicked)> handler) { m_onToggle = std::move(handler); }

    // Every PGN of the table, unticked.
    void Reset(std::vector<PGNListRow> rows);
    void AddRow(PGNListRow row);
    const PGNListRow& Row(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    // The first row of the PGN, -1 when none.
    int FindRow(uint32_t pgn) const;
    // Changes a check mark without telling the handler.
    void SetChecked(int row, bool checked);
    void Toggle(int row) { SetChecked(row, !Row(row).checked); }
    void UncheckAll();
    void Sort(const PGNSortOrder& order);

private:
    int32_t m_kind;
    std::vector<PGNListRow> m_rows;
    std::function<void(int, bool)> m_onToggle;
};
