#include "ui/views/properties/edit_ctrl.h"

#include "ui/common/text.h"
#include "ui/views/properties/node_prop_rows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>
#include <optional>
#include <string>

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
    // The keyboard goes back to the list under the editor, not to the window's next control.
    if (hasFocus() && parentWidget() != nullptr)
        parentWidget()->setFocus(Qt::OtherFocusReason);
    hide();
    // While a refusal's message shows, a key press of this editor is still under way.
    if (!m_refusing)
        deleteLater();
}

void CEditCtrl::Refuse(const std::function<void()>& say)
{
    const QPointer<CEditCtrl> self(this);
    m_refusing = true;
    say();
    if (self.isNull())
        return;
    m_refusing = false;
    if (m_closing) {
        deleteLater();
        return;
    }
    setFocus();
    selectAll();
}

void CEditCtrl::Open(const QString& shown)
{
    m_setting = true;
    setText(shown);
    m_setting = false;
    m_entered = false;
}

void CEditCtrl::OnTextChanged()
{
    const QString current = text();
    const std::optional<std::string> bytes = ui::ToCp1252Exact(current);
    if (bytes && ui::properties::EditorTakes(m_row, *bytes)) {
        m_lastValidText = current;
        if (!m_setting)
            m_entered = true;
        return;
    }
    // The text brought back is the user's entry only if it was one before.
    const int caret = cursorPosition();
    m_setting = true;
    setText(m_lastValidText);
    m_setting = false;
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
    if (event->key() == Qt::Key_Escape) {
        Close();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
    // A key the editor has no use for would go on to the list under it, whose keys (F2 among them)
    // would act on the list while the entry is being typed.
    event->accept();
}

void CEditCtrl::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A pop-up menu (the editor's own, from the Menu key or a right-click) hands the focus back
    // when it closes.
    if (!m_refusing && event->reason() != Qt::PopupFocusReason)
        Close();
}
