// The six views of a connection and where each sits. A view is found by its kind, never by the
// position of its tab.
#pragma once

#include <array>

namespace ui {

enum class ViewKind {
    Data,
    Network,
    HardwareConfig,
    Details,
    NodeProperties,
    CommandLog,
};

enum class Column { Left, Right };

inline constexpr std::array<ViewKind, 6> kAllViewKinds = {ViewKind::Data,    ViewKind::Network,
                                                          ViewKind::HardwareConfig, ViewKind::Details,
                                                          ViewKind::NodeProperties, ViewKind::CommandLog};

// The tab's label: "Data View", "Network View", "Hardware Config", "Details", "Properties", "Log".
const char* TabLabel(ViewKind kind);
Column ColumnOf(ViewKind kind);

}  // namespace ui
