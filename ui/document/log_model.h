// The command log's rows as a table: five columns, every row's texts shown as they were written.
// Rows arrive at the rate commands run, so each change is passed on at once.
#pragma once

#include "ui/document/log_rows.h"

#include <QAbstractTableModel>

#include <string>

class CLogModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit CLogModel(QObject* parent = nullptr);

    LogRowId Add(std::string time, std::string action, std::string result = {}, std::string error = {});
    // Returns the row written, or -1 when the row has gone.
    int SetCell(LogRowId id, LogColumn_e column, std::string text);
    void Clear();
    const CLogRows& Rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Widths in column units.
    static int ColumnWidthUnits(int column);

private:
    CLogRows m_rows;
};
