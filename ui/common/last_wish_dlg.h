// CLastWishDlg: the exit question "Remember settings for next time?" with "YES" (the default),
// "NO" and the box "Automatically remember settings", captioned with the program's name. Ticking
// the box disables "NO". Escape answers "NO" while it is enabled and otherwise acts as the
// caption's close button, which ends the question without a choice.
#pragma once

#include "ui/common/last_wish_answer.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class CLastWishDlg final : public QDialog {
public:
    explicit CLastWishDlg(QWidget* parent = nullptr);

    const ui::LastWishAnswer& Answer() const { return m_state.Answer(); }

    QLabel& Question() const { return *m_question; }
    QPushButton& YesButton() const { return *m_btnYes; }
    QPushButton& NoButton() const { return *m_btnNo; }
    QCheckBox& AutoRememberBox() const { return *m_chkAuto; }

    void OnYes();
    void OnNo();
    void OnAutoRemember();

    // Escape.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ui::LastWishState m_state;
    QLabel* m_question;
    QPushButton* m_btnYes;
    QPushButton* m_btnNo;
    QCheckBox* m_chkAuto;
};
