// The exit question as a user answers it: each button, the box, Escape and the caption's close
// button, and what the close of the main window then does.
#include "ui/session/last_wish.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ui::LastWishState;
using ui::session::DecideExit;
using ui::session::ExitAction;

// The user's steps: Y "YES", N "NO", E Escape, C the caption's close button, T a click on the box.
LastWishState Play(const std::string& steps)
{
    // Replays a step string on a fresh state; ticked mirrors the box so each T flips it, e.g. "TT"
    // calls OnAutoRemember(true) then OnAutoRemember(false).
    LastWishState state;
    bool ticked = false;
    for (char step : steps) {
        switch (step) {
        case 'Y': state.OnYes(); break;
        case 'N': state.OnNo(); break;
        case 'E': state.OnEscape(); break;
        case 'C': state.OnClose(); break;
        case 'T':
            ticked = !ticked;
            state.OnAutoRemember(ticked);
            break;
        // An unknown letter fails the test, but the replay goes on with the next step.
        default: ADD_FAILURE() << step;
        }
    }
    return state;
}

TEST(ExitQuestion, EachWayOfAnsweringDecidesWhatHappensToTheSession)
{
    // Steps run left to right; in "YNTC" only the first answer, Y, is expected to count.
    const struct {
        const char* name;
        std::string steps;
        ExitAction action;
    } cases[] = {
        {"YES saves, automatic saving stays off", "Y", ExitAction::SaveAutomaticallyOff},
        {"NO deletes the session", "N", ExitAction::DeleteSession},
        {"Escape answers NO", "E", ExitAction::DeleteSession},
        {"the close button neither saves nor deletes", "C", ExitAction::Nothing},
        {"ticked, YES saves and turns automatic saving on", "TY", ExitAction::SaveAutomaticallyOn},
        {"ticked, NO is disabled and does nothing; then YES", "TNY", ExitAction::SaveAutomaticallyOn},
        {"ticked, Escape acts as the close button", "TE", ExitAction::Nothing},
        {"ticked, the close button", "TC", ExitAction::Nothing},
        {"ticked and cleared, NO deletes", "TTN", ExitAction::DeleteSession},
        {"ticked and cleared, Escape deletes", "TTE", ExitAction::DeleteSession},
        {"ticked and cleared, YES leaves automatic saving off", "TTY", ExitAction::SaveAutomaticallyOff},
        {"nothing after the end counts", "YNTC", ExitAction::SaveAutomaticallyOff},
    };
    // Every replay must have ended the question, and with automatic saving off (false) the answer
    // alone picks the action; "TNY" shows that NO while ticked leaves the question open until YES.
    for (const auto& c : cases) {
        const LastWishState state = Play(c.steps);
        EXPECT_TRUE(state.Ended()) << c.name;
        EXPECT_EQ(DecideExit(false, state.Answer()), c.action) << c.name;
    }
}

TEST(ExitQuestion, NoIsDisabledExactlyWhileTheBoxIsTicked)
{
    // NO's enablement follows the box: enabled untouched, disabled after one T, enabled again
    // after a second.
    EXPECT_TRUE(Play("").NoEnabled());
    EXPECT_FALSE(Play("T").NoEnabled());
    EXPECT_TRUE(Play("TT").NoEnabled());
    // Ended stays false before any step, and after NO is pressed while ticked, since a disabled NO
    // gives no answer.
    EXPECT_FALSE(Play("").Ended());
    EXPECT_FALSE(Play("TN").Ended());
}

TEST(ExitQuestion, AutomaticSavingSavesWhateverTheAnswer)
{
    // With automatic saving already on (true), DecideExit returns Save for the answers from YES,
    // NO, the close button and a ticked YES alike.
    for (const char* steps : {"Y", "N", "C", "TY"})
        EXPECT_EQ(DecideExit(true, Play(steps).Answer()), ExitAction::Save) << steps;
}

}  // namespace
