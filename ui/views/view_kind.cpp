#include "ui/views/view_kind.h"

namespace ui {

const char* TabLabel(ViewKind kind)
{
    switch (kind) {
    case ViewKind::Data: return "Data View";
    case ViewKind::Network: return "Network View";
    case ViewKind::HardwareConfig: return "Hardware Config";
    case ViewKind::Details: return "Details";
    case ViewKind::NodeProperties: return "Properties";
    case ViewKind::CommandLog: return "Log";
    }
    return "";
}

Column ColumnOf(ViewKind kind)
{
    switch (kind) {
    case ViewKind::Data:
    case ViewKind::Network:
    case ViewKind::HardwareConfig: return Column::Left;
    case ViewKind::Details:
    case ViewKind::NodeProperties:
    case ViewKind::CommandLog: return Column::Right;
    }
    return Column::Left;
}

}  // namespace ui
