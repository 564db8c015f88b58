// The identifiers of the commands a view's own menus issue, and of the status bar's panes. The main
// window's commands (its menus, keys and toolbar) are declared in ui/frame/commands.def.
#pragma once

namespace ui {

// The data view's header and message menus.
enum ViewCommandId : int {
    ID_SHOW_FREQUENCY = 40039,
    ID_SHOW_INTERVAL = 40040,
    ID_MODIFY_DATA_INSTANCE = 40041,
};

// The status bar's panes.
enum PaneId : int {
    ID_PANE_PORT = 40009,
    ID_PANE_BAUD_RATE = 40010,
    ID_PANE_PORT_STATE = 40011,
    ID_PANE_TRANSFER_MODE = 40012,
    ID_PANE_AUTOSAVE = 40013,
    ID_PANE_LOGGING = 40014,
    ID_PANE_EMPTY_2 = 40015,
    ID_PANE_EMPTY_1 = 40016,
};

}  // namespace ui
