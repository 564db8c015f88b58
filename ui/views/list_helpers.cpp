#include "ui/views/list_helpers.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

const QString kFitBlanks = QStringLiteral("    ");
constexpr int kMaxCellText = 259;

}  // namespace

void CReportListCtrl::keyPressEvent(QKeyEvent* event)
{
    QTableView::keyPressEvent(event);
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && onArrowKey)
        onArrowKey();
}

void CReportListCtrl::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    if (onFocusIn)
        onFocusIn();
}

void CReportListCtrl::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    if (onFocusOut)
        onFocusOut();
}

CReportListCtrl* AddReportList(QWidget& view, QAbstractItemModel* model)
{
    auto* list = new CReportListCtrl(&view);
    auto* layout = new QVBoxLayout(&view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    list->setModel(model);
    SetUpReportList(*list);
    return list;
}

QFont ArialFont(int pixelSize, QFont::Weight weight)
{
    QFont font(QStringLiteral("Arial"));
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(weight);
    font.setPixelSize(pixelSize);
    return font;
}

QFont ListFont()
{
    return ArialFont(13, QFont::Bold);
}

void SetUpReportList(QTableView& list)
{
    const QFont font = ListFont();
    list.setFont(font);
    list.horizontalHeader()->setFont(font);
    list.setShowGrid(true);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.setEditTriggers(QAbstractItemView::NoEditTriggers);
    list.setWordWrap(false);
    list.setSortingEnabled(false);
    list.verticalHeader()->hide();
    list.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list.verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
    QHeaderView* header = list.horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void FitColumnToTexts(QTableView& list, int column)
{
    const QAbstractItemModel* model = list.model();
    if (model == nullptr || column < 0 || column >= model->columnCount())
        return;
    const QFontMetrics headerMetrics(list.horizontalHeader()->font());
    int width = headerMetrics.horizontalAdvance(model->headerData(column, Qt::Horizontal).toString()) +
                headerMetrics.horizontalAdvance(kFitBlanks);
    const QFontMetrics cellMetrics(list.font());
    const int blanks = cellMetrics.horizontalAdvance(kFitBlanks);
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString text = model->data(model->index(row, column)).toString().left(kMaxCellText);
        width = std::max(width, cellMetrics.horizontalAdvance(text) + blanks);
    }
    list.setColumnWidth(column, width);
}

}  // namespace ui
