// The views of a connection, each declared once in views.def: its kind, its tab's label, its column,
// the gateway families it serves, when a new connection builds it, and where it is made. The
// connection frame builds its tabs from this table. A view is found by its kind, never by the
// position of its tab.
#pragma once

#include <array>
#include <span>

class CConnView;
class CNMEAConnDoc;
class QWidget;

namespace ui {

enum class ViewKind {
#define KEELSIGHT_VIEW(kind, ...) kind,
#include "ui/views/views.def"
#undef KEELSIGHT_VIEW
};

enum class Column { Left, Right };

// When a new connection's window builds the view: with the window, or at its first need.
enum class Built { AtStart, AtNeed };

// The gateway families a view serves, a bit for each family GetGatewayFamily tells.
using GatewayFamilies = unsigned;
inline constexpr GatewayFamilies kNmea0183Gateways = 1u << 1;
inline constexpr GatewayFamilies kNmea2000Gateways = 1u << 2;
// Whatever the gateway, and while none is known.
inline constexpr GatewayFamilies kEveryGateway = ~0u;

// Each view's folder makes its view, not yet initially updated.
#define KEELSIGHT_VIEW(kind, ...) CConnView* Make##kind##View(CNMEAConnDoc& document, QWidget* parent);
#include "ui/views/views.def"
#undef KEELSIGHT_VIEW

struct ViewSpec {
    ViewKind kind;
    const char* label;  // the tab's label, Windows-1252
    Column column;
    GatewayFamilies families;
    Built built;
    CConnView* (*make)(CNMEAConnDoc& document, QWidget* parent);
};

// Every view, in the order of their tabs in each column.
std::span<const ViewSpec> ViewSpecs();

inline constexpr std::array kAllViewKinds = {
#define KEELSIGHT_VIEW(kind, ...) ViewKind::kind,
#include "ui/views/views.def"
#undef KEELSIGHT_VIEW
};

// The tab's label: "Data View", "Network View", "Hardware Config", "Details", "Properties", "Log".
const char* TabLabel(ViewKind kind);
Column ColumnOf(ViewKind kind);
// AtStart for a kind outside the table.
Built BuiltWhen(ViewKind kind);
// Whether a view of those families is there for a gateway of the family (GetGatewayFamily's number).
bool Serves(GatewayFamilies families, int family);

// A new view of the kind for the document, not yet initially updated. Never null: a kind outside
// the table gets an empty view. Each list and tree the view has made by then is one stop in the
// tab order: Tab and Shift+Tab leave it for the next or previous control, the arrow keys move
// its highlight.
CConnView* CreateView(ViewKind kind, CNMEAConnDoc& document, QWidget* parent = nullptr);

}  // namespace ui
