#include "ui/views/properties/edit_ctrl.h"

#include "ui/common/text.h"
#include "ui/views/properties/node_prop_rows.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>

CEditCtrl::CEditCtrl(int row, QWidget* parent) : QLineEdit(parent), m_row(row)
{
    beep = [] { QApplication::beep(); };
    QObject::connect(this, &QLineEdit::textChanged, this, [this] { OnTextChanged(); });
}

void CEditCtrl::Close()
{
    if (m_closing)
        return;
    m_closing = true;
    onEnter = nullptr;
    hide();
    deleteLater();
}

void CEditCtrl::OnTextChanged()
{
    const QString current = text();
    if (ui::properties::IsValidEditText(m_row, ui::ToCp1252(current))) {
        m_lastValidText = current;
        return;
    }
    const int caret = cursorPosition();
    setText(m_lastValidText);
    setCursorPosition(std::clamp(caret - 1, 0, static_cast<int>(m_lastValidText.size())));
    if (beep)
        beep();
}

void CEditCtrl::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !m_closing) {
        if (auto enter = onEnter)
            enter(*this);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CEditCtrl::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    Close();
}
