// What the connection's list views share: their bold list font, the report-list set-up (grid,
// whole-row single selection, no editing, no sort indicator, headers that report clicks), the
// header divider's fit of a column to its texts, and bringing a view's tab to the front.
#pragma once

#include <QFont>

class QTabWidget;
class QTableView;
class QWidget;

namespace ui {

QFont ListFont();
// Applies ListFont() to the list and its header, and the report-list set-up.
void SetUpReportList(QTableView& list);
// The column as wide as the widest of its header text and its cells' texts (the first 259
// characters), each measured with four blanks added, in the header's and the list's fonts.
void FitColumnToTexts(QTableView& list, int column);

// The tab widget holding the view, or null.
QTabWidget* TabWidgetOf(QWidget* view);
void BringToFront(QWidget* view);
bool IsFrontTab(QWidget* view);

}  // namespace ui
