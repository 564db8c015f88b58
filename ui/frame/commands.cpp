/*
 * Builds the command and menu tables from commands.def and routes each command to a handler.
 * Handlers are plain function pointers made at compile time by Call, which picks the receiving
 * object from the target by the method's class. StateOf and Run take the connection handler when a
 * connection is active and the command has one, otherwise the application's handler. A handler
 * runs only when its state is enabled.
 */
#include "ui/frame/commands.h"

#include "ui/common/app_icons.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/frame_host.h"
#include "ui/frame/main_frame.h"

#include <algorithm>

namespace ui {

namespace {

// Only a non-const member function with no arguments is matched. Any other method leaves ClassOf
// incomplete, so its Call does not compile.
template <class Method>
struct ClassOf;
template <class C, class R>
struct ClassOf<R (C::*)()> {
    using type = C;
};

// Overloads are chosen by a null pointer of the wanted class; each returns the target's member of
// that class.
CNMEAConnDoc& Receiver(const ConnectionTarget& target, CNMEAConnDoc*) { return target.document; }
CNMEAConnFrame& Receiver(const ConnectionTarget& target, CNMEAConnFrame*) { return target.frame; }
FrameHost& Receiver(const ApplicationTarget& target, FrameHost*) { return target.app; }
CMainFrame& Receiver(const ApplicationTarget& target, CMainFrame*) { return target.main; }

// Calls the method on the target's object of its class; a method of a class the target does not
// hold (a document's, as the application's handler) does not compile.
template <auto method, class Target>
void Call(const Target& target)
{
    using Class = typename ClassOf<decltype(method)>::type;
    (Receiver(target, static_cast<Class*>(nullptr)).*method)();
}

constexpr CommandState Checked(bool checked)
{
    return {.enabled = true, .checked = checked};
}

// An application handler that does nothing. Its run pointer is set and its state is null, so a
// command using it counts as handled and stays enabled.
constexpr CommandHandler<ApplicationTarget> kInert{[](const ApplicationTarget&) {}};

// The connection windows' arrangement and order: nothing to act on without one.
CommandState WithAConnection(const ApplicationTarget& target)
{
    // Checked stays false; only enabled depends on whether a connection frame is active.
    return {.enabled = target.main.ActiveFrame() != nullptr};
}

// A connection's Transfer items follow the mode its gateway reports, and only an NMEA 2000
// gateway takes them; without a connection they follow the mode the next connection will ask for.
template <OperatingMode_e mode>
CommandState GatewayModeState(const ConnectionTarget& target)
{
    return {.enabled = target.document.IsTransferEnabled(), .checked = target.document.IsTransferChecked(mode)};
}

template <OperatingMode_e mode>
CommandState DesiredModeState(const ApplicationTarget& target)
{
    return Checked(target.app.DesiredOperatingMode() == mode);
}

// Each line of commands.def becomes a designated aggregate. The fields it names must follow
// Command's member order, because designated initializers have to.
const Command kCommands[] = {
#define KEELSIGHT_COMMAND(identifier, number, ...) {.id = identifier, __VA_ARGS__},
#include "ui/frame/commands.def"
#undef KEELSIGHT_COMMAND
};

// Preferences is a submenu of Edit. Its second title is the one shown while a connection is
// active.
const MenuSpec kMenus[] = {
    {Menu::File, Menu::None, "&File"},
    {Menu::Edit, Menu::None, "&Edit"},
    {Menu::Preferences, Menu::Edit, "&Preferences...", "Preferences..."},
    {Menu::View, Menu::None, "&View"},
    {Menu::Window, Menu::None, "&Window"},
    {Menu::Help, Menu::None, "&Help"},
};

}  // namespace

std::span<const MenuSpec> Menus()
{
    return kMenus;
}

std::span<const Command> Commands()
{
    return kCommands;
}

const Command* FindCommand(int id)
{
    // This is a linear search, and the first command with the id wins.
    const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [id](const Command& command) { return command.id == id; });
    return found == std::end(kCommands) ? nullptr : &*found;
}

QList<QKeySequence> KeySequences(const Command& command)
{
    QList<QKeySequence> keys;
    // A null entry is skipped, so a command with one key leaves the second slot null. PortableText
    // reads texts such as "Ctrl+N" the same way on every platform.
    for (const char* key : command.keys)
        if (key != nullptr)
            keys << QKeySequence::fromString(QString::fromLatin1(key), QKeySequence::PortableText);
    return keys;
}

namespace {

template <class Target>
CommandState StateOf(const CommandHandler<Target>& handler, const Target& target)
{
    // A null state rule means the default state: enabled and not checked.
    return handler.state != nullptr ? handler.state(target) : CommandState{};
}

template <class Target>
bool RunHandler(const CommandHandler<Target>& handler, const Target& target)
{
    if (StateOf(handler, target).enabled)
        handler.run(target);
    // This returns true even when the state is disabled and nothing runs: the command had a
    // handler here.
    return true;
}

}  // namespace

CommandState StateOf(const Command& command, const CommandTargets& targets)
{
    // A connection handler is used only while a connection is active. Without one, the
    // application's handler decides even while a connection is active.
    if (targets.connection && command.connection)
        return StateOf(command.connection, *targets.connection);
    if (command.application)
        return StateOf(command.application, targets.application);
    return {.enabled = false};
}

bool Run(const Command& command, const CommandTargets& targets)
{
    if (targets.connection && command.connection)
        return RunHandler(command.connection, *targets.connection);
    if (command.application)
        return RunHandler(command.application, targets.application);
    // False tells the caller that neither handler applied.
    return false;
}

}  // namespace ui
