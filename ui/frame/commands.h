// The main window's commands, each declared once, as one line of commands.def: its identifier and
// number, where it sits (a menu, the toolbar, a key of its own), its text and keys, and its handlers
// with their enabled and checked rules. The main frame makes its menus, keys and toolbar from the
// table, sends each command to its handler and asks each handler for its item's state.
//
// A command has up to two handlers. While a connection is active and the command has a handler for
// one, that handler acts on the connection (its document or its frame); otherwise the
// application's handler acts, on the application or its main window. A command with no handler
// where it is issued is disabled: one that needs a connection while none is active.
#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QList>

#include <array>
#include <optional>
#include <span>

class CMainFrame;
class CNMEAConnDoc;
class CNMEAConnFrame;

namespace ui {

class FrameHost;

enum CommandId : int {
#define KEELSIGHT_COMMAND(identifier, number, ...) identifier = number,
#include "ui/frame/commands.def"
#undef KEELSIGHT_COMMAND
};

// The menus, in the menu bar's order; a submenu sits at the end of its parent's items.
enum class Menu { None, File, Edit, Preferences, View, Window, Help };

struct MenuSpec {
    Menu menu;
    Menu parent;  // None: on the menu bar
    const char* title;
    // The title while a connection is active; null: the same.
    const char* titleWithConnection = nullptr;
};

std::span<const MenuSpec> Menus();

// What a command acts on while a connection is active.
struct ConnectionTarget {
    CNMEAConnFrame& frame;
    CNMEAConnDoc& document;
};

// What a command acts on at any time.
struct ApplicationTarget {
    FrameHost& app;
    CMainFrame& main;
};

struct CommandTargets {
    ApplicationTarget application;
    std::optional<ConnectionTarget> connection;  // none while no connection is active
};

struct CommandState {
    bool enabled = true;
    bool checked = false;
};

template <class Target>
struct CommandHandler {
    void (*run)(const Target&) = nullptr;
    // Null: enabled and not checked. A disabled command is not run.
    CommandState (*state)(const Target&) = nullptr;

    explicit operator bool() const { return run != nullptr; }
};

// A toolbar button; buttons stand in the order of their positions.
struct ToolButton {
    int position = 0;  // 0: no button
    const char* tip = nullptr;
    QIcon (*icon)() = nullptr;
    bool separatorBefore = false;
};

struct Command {
    CommandId id;
    Menu menu = Menu::None;  // None: a key of its own, or a toolbar button alone
    bool separatorBefore = false;
    const char* text = "";
    std::array<const char*, 2> keys = {};  // portable key texts, "Ctrl+N"
    ToolButton tool = {};
    bool checkable = false;
    CommandHandler<ConnectionTarget> connection = {};
    CommandHandler<ApplicationTarget> application = {};
};

// Every command, in the order of their menu items, then the keys of their own.
std::span<const Command> Commands();
// Null for an identifier no command has.
const Command* FindCommand(int id);
// The command's keys, in their order.
QList<QKeySequence> KeySequences(const Command& command);

// The item's state now: from the handler that would run it, disabled when none would.
CommandState StateOf(const Command& command, const CommandTargets& targets);
// Runs the command's handler when its state allows. False when the command has no handler here.
bool Run(const Command& command, const CommandTargets& targets);

}  // namespace ui
