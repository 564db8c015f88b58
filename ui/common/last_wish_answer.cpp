/*
 * Moves the exit question's answer to its end just once; after that every handler leaves the
 * answer as it stands.
 */
#include "ui/common/last_wish_answer.h"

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
    // While the box is ticked, "NO" changes nothing and the question stays open.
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
    // A tick after the end is ignored, so the answer that was reported does not change.
    if (!m_ended)
        m_answer.autoRemember = ticked;
}

}  // namespace ui
