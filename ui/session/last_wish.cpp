/*
 * Maps the exit answer to an action in order of priority: automatic saving, then closing without a
 * choice, then automatic remembering before remembering, otherwise deletion.
 */
#include "ui/session/last_wish.h"

namespace ui {

namespace session {

ExitAction DecideExit(bool autoSave, const LastWishAnswer& answer)
{
    if (autoSave)
        return ExitAction::Save;
    if (answer.closedWithoutChoice)
        return ExitAction::Nothing;
    if (answer.autoRemember)
        return ExitAction::SaveAutomaticallyOn;
    if (answer.remember)
        return ExitAction::SaveAutomaticallyOff;
    return ExitAction::DeleteSession;
}

}  // namespace session
}  // namespace ui
