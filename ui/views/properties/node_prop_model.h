// The node property list as a table: "Property" and "Value" for the 23 fixed rows. The editable
// values sit on a peach background. Values change at most once a second, and only the cells whose
// text changed are announced, so an editor laid over a cell is never disturbed.
#pragma once

#include "ui/views/properties/node_prop_rows.h"

#include <QAbstractTableModel>
#include <QColor>

class CNodePropModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kPropertyColumn = 0;
    static constexpr int kValueColumn = 1;
    static constexpr int kPropertyWidth = 165;
    static constexpr int kValueWidth = 250;
    static QColor EditableColour() { return QColor(255, 213, 170); }

    explicit CNodePropModel(QObject* parent = nullptr);

    void SetValues(const ui::properties::NodePropValues& values);
    void ClearValues() { SetValues({}); }
    const ui::properties::NodePropValues& Values() const { return m_values; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    ui::properties::NodePropValues m_values;
};
