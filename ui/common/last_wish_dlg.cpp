/*
 * Shows the exit question as a modal dialog of fixed size. Each button, tick, Escape and close
 * goes to a LastWishState, which decides the answer; the dialog only closes itself. "YES" always
 * accepts. "NO" accepts only once the state has ended, which does not happen while the box is
 * ticked.
 */
#include "ui/common/last_wish_dlg.h"

#include "ui/common/caption.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CLastWishDlg::CLastWishDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setWindowTitle(ui::ProgramCaption());
    setModal(true);
    m_question = new QLabel(QStringLiteral("Remember settings for next time?"), this);
    m_question->setAlignment(Qt::AlignCenter);
    m_btnYes = new QPushButton(QStringLiteral("YES"), this);
    m_btnYes->setDefault(true);
    m_btnNo = new QPushButton(QStringLiteral("NO"), this);
    auto* group = new QGroupBox(this);
    m_chkAuto = new QCheckBox(QStringLiteral("Automatically remember settings"), group);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnYes);
    buttons->addWidget(m_btnNo);
    buttons->addStretch();
    auto* box = new QHBoxLayout(group);
    box->addStretch();
    box->addWidget(m_chkAuto);
    box->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_question);
    layout->addLayout(buttons);
    layout->addWidget(group);
    // The layout holds the dialog at its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QObject::connect(m_btnYes, &QPushButton::clicked, this, [this] { OnYes(); });
    QObject::connect(m_btnNo, &QPushButton::clicked, this, [this] { OnNo(); });
    // clicked fires on a user's tick but not on setChecked, so code that sets the box does not
    // reach the state.
    QObject::connect(m_chkAuto, &QCheckBox::clicked, this, [this] { OnAutoRemember(); });
    // YES is the default button and also takes the first focus, so Enter answers "YES".
    m_btnYes->setFocus();
}

void CLastWishDlg::OnYes()
{
    m_state.OnYes();
    accept();
}

void CLastWishDlg::OnNo()
{
    m_state.OnNo();
    // A disabled "NO" that is still called directly leaves the state open, so the dialog stays up.
    if (m_state.Ended())
        accept();
}

void CLastWishDlg::OnAutoRemember()
{
    m_state.OnAutoRemember(m_chkAuto->isChecked());
    // The button's enabled state is read back from the state object, so the button and the rules
    // cannot disagree.
    m_btnNo->setEnabled(m_state.NoEnabled());
}

void CLastWishDlg::reject()
{
    m_state.OnEscape();
    // The state hears Escape before the base class closes the dialog.
    QDialog::reject();
}

void CLastWishDlg::closeEvent(QCloseEvent* event)
{
    // The close button is recorded before the base class handles the event.
    m_state.OnClose();
    QDialog::closeEvent(event);
}
