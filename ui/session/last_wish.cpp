#include "ui/session/last_wish.h"

namespace ui {

void LastWishState::OnYes()
{
    if (m_ended)
        return;
    m_answer.remember = true;
    m_ended = true;
}

void LastWishState::OnNo()
{
    if (m_ended || !NoEnabled())
        return;
    m_answer.remember = false;
    m_ended = true;
}

void LastWishState::OnEscape()
{
    if (NoEnabled())
        OnNo();
    else
        OnClose();
}

void LastWishState::OnClose()
{
    if (m_ended)
        return;
    m_answer.closedWithoutChoice = true;
    m_ended = true;
}

void LastWishState::OnAutoRemember(bool ticked)
{
    if (!m_ended)
        m_answer.autoRemember = ticked;
}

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
