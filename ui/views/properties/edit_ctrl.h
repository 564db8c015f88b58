// CEditCtrl: the editor laid over an editable value of the node property list. It refuses any
// change that leaves a text its row does not take (node_prop_rows.h, EditorTakes): the last text it
// held comes back, the caret steps back to where the refused character was typed and the bell
// sounds. Enter hands its text to the view, which sends it only when it is the user's entry: the
// value the editor opened with, left as it was or brought back by a refusal, is not. Escape, and
// losing the focus (other than to a pop-up menu, which gives it back), close it without sending.
// It keeps every key it is given: none goes on to the list under it, so that what is typed stays
// until Enter or Escape. Closed with the keyboard in it, it hands the keyboard back to the list it
// lies over (its parent, the list's viewport, passes the focus to the list).
#pragma once

#include <QLineEdit>

#include <functional>

class CEditCtrl final : public QLineEdit {
public:
    CEditCtrl(int row, QWidget* parent);

    int Row() const { return m_row; }
    const QString& LastValidText() const { return m_lastValidText; }

    // Puts the shown value in; it is not an entry of the user's.
    void Open(const QString& shown);
    // Whether the text is one the user entered since the editor opened.
    bool HoldsEntry() const { return m_entered; }

    // Hides the editor and deletes it later; nothing further reaches the view. Safe to call twice.
    void Close();
    bool IsClosing() const { return m_closing; }
    // Refuses the entry on Enter: runs `say` (a modal message), through whose focus loss the editor
    // stays open; it then has the focus back with its text selected, to be typed over. Closed while
    // the message showed, it is deleted only after.
    void Refuse(const std::function<void()>& say);

    // Called with the editor on Enter (the view reads its text, then closes it).
    std::function<void(CEditCtrl&)> onEnter;
    // Sounds the bell; tests count it.
    std::function<void()> beep;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void OnTextChanged();

    const int m_row;
    QString m_lastValidText;
    bool m_closing = false;
    bool m_refusing = false;
    bool m_entered = false;
    // The text is being put in by the editor itself, not typed.
    bool m_setting = false;
};
