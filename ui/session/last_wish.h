// What the main window's close does with the session after the exit question (last_wish_answer.h).
#pragma once

#include "ui/common/last_wish_answer.h"

namespace ui {

namespace session {

enum class ExitAction {
    Save,                  // automatic saving was on: save, no question
    SaveAutomaticallyOn,   // save with automatic saving turned on
    SaveAutomaticallyOff,  // save with automatic saving left off
    DeleteSession,         // the whole session section goes
    Nothing,
};

// With automatic saving on the question is not asked (answer ignored); otherwise the answer decides.
ExitAction DecideExit(bool autoSave, const LastWishAnswer& answer);

}  // namespace session
}  // namespace ui
