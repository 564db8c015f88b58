/*
 * A QTableView over its own CPGNListModel and a PGNSortOrder. The constructor fixes the layout and
 * turns the model's toggle handler into EnablePGN or DisablePGN signals. Header clicks choose an
 * order and sort by it, and Populate and AddRow sort again after each change of rows, so the rows
 * stay in the order chosen last.
 */
#include "ui/views/pgnlists/pgn_list_ctrl.h"

#include "ui/common/text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>

CPGNListCtrl::CPGNListCtrl(int32_t kind, QWidget* parent) : CFocusShown(parent), m_model(kind)
{
    setModel(&m_model);
    setShowGrid(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is the font's line height plus 4 pixels; changeEvent applies the same rule again
    // when the font changes.
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 4);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(false);
    setColumnWidth(CPGNListModel::kCheckColumn, 38);
    setColumnWidth(CPGNListModel::kPGNColumn, 90);
    setColumnWidth(CPGNListModel::kNameColumn, 290);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &CPGNListCtrl::OnHeaderItemClick);
    // A scroll bar action moves focus to the list, as a header click does.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(bar, &QAbstractSlider::actionTriggered, this, [this] { setFocus(Qt::MouseFocusReason); });
    // wasTicked true means the user has just unticked the row, so DisablePGN is emitted.
    m_model.SetToggleHandler([this](int row, bool wasTicked) {
        if (wasTicked)
            emit DisablePGN(this, row);
        else
            emit EnablePGN(this, row);
    });
}

void CPGNListCtrl::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 4);
        // The minimum size depends on the row height, so the layout is asked to read it again.
        updateGeometry();
    }
}

QSize CPGNListCtrl::minimumSizeHint() const
{
    // With a 13-pixel line, each row is 17 pixels and six rows take 102 pixels, to which the
    // frame, the header and the scroll bar are added.
    const int rows = kMinVisibleRows * verticalHeader()->defaultSectionSize();
    const int height = 2 * frameWidth() + horizontalHeader()->sizeHint().height() + rows +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return {QTableView::minimumSizeHint().width(), height};
}

void CPGNListCtrl::Populate()
{
    m_model.Reset(TableRows(GetListKind()));
    // Populate always goes back to the PGN key, whatever header was clicked before.
    m_order.Choose(PGNSortKey::PGN);
    m_model.Sort(m_order);
}

void CPGNListCtrl::AddRow(PGNListRow row)
{
    m_model.AddRow(std::move(row));
    m_model.Sort(m_order);
}

void CPGNListCtrl::Undo(int row)
{
    // Out-of-range rows are ignored; Toggle goes through SetChecked, which never calls the
    // handler, so no signal is emitted again.
    if (row < 0 || row >= m_model.rowCount())
        return;
    m_model.Toggle(row);
}

void CPGNListCtrl::OnHeaderItemClick(int column)
{
    // The header text goes back to CP1252 for PGNSortOrder to match; when Click gives None, the
    // rows keep their order.
    const std::string header = ui::ToCp1252(m_model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    if (m_order.Click(header) != PGNSortKey::None)
        m_model.Sort(m_order);
    setFocus(Qt::MouseFocusReason);
}
