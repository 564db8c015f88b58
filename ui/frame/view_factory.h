// The one place where the views of a connection are made, by kind.
#pragma once

#include "ui/views/view_kind.h"

class CConnView;
class CNMEAConnDoc;
class QWidget;

namespace ui {

// A new view of the kind for the document, not yet initially updated. Never null.
CConnView* CreateView(ViewKind kind, CNMEAConnDoc& document, QWidget* parent = nullptr);

}  // namespace ui
