/*
 * Makes a connection view by kind: each enumerated ViewKind maps to its own view class, built for
 * the document under the given parent. A value outside the enumeration falls through the switch to
 * an empty placeholder, so the caller never gets a null view.
 */
#include "ui/frame/view_factory.h"

#include "ui/views/commandlog/log_view.h"
#include "ui/views/conn_view.h"
#include "ui/views/datalist/data_view.h"
#include "ui/views/detail/detail_view.h"
#include "ui/views/hwconfig/hardware_config_view.h"
#include "ui/views/network/network_view.h"
#include "ui/views/properties/node_prop_view.h"

namespace ui {

namespace {

// An empty view for a kind outside the enumeration, so that a tab never holds a null widget.
class CPlaceholderView final : public CConnView {
public:
    using CConnView::CConnView;
};

}  // namespace

CConnView* CreateView(ViewKind kind, CNMEAConnDoc& document, QWidget* parent)
{
    switch (kind) {
    case ViewKind::Data: return new CDataView(document, parent);
    case ViewKind::Network: return new CNetworkView(document, parent);
    case ViewKind::HardwareConfig: return new CHardwareConfigView(document, parent);
    case ViewKind::Details: return new CDetailedView(document, parent);
    case ViewKind::NodeProperties: return new CNodePropView(document, parent);
    case ViewKind::CommandLog: return new CLogView(document, parent);
    }
    // Reached only by a kind no case names; the placeholder is handed that same kind.
    return new CPlaceholderView(kind, document, parent);
}

}  // namespace ui
