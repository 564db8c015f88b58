// The receive list. Besides the PGN rows it draws the seven orange PGNs in orange, and, at most once
// in seven days when the gateway receives everything, covers itself with an "Attention" notice that
// the user dismisses with "Accept"; the rows and the parent's working copy keep changing underneath
// while it shows, but the list does not scroll. While covered, the list is no stop of the tab order
// and takes neither the focus nor keys: the notice's button stands in its place; once the notice
// goes, the focus it had goes back to the list.
#pragma once

#include "ui/views/pgnlists/pgn_list_ctrl.h"

#include <QPointer>

class QPushButton;

class CRxPGNListCtrl : public CPGNListCtrl {
    Q_OBJECT
public:
    explicit CRxPGNListCtrl(QWidget* parent = nullptr);

    // Drops a notice that shows, then fills the list.
    void Populate() override;

    // Shows the notice unless it shows already or "Show-Time" in the settings store is less than
    // seven days old; showing it enables the list and stores the current time.
    void ShowReceiveAllNotice();
    bool IsNoticeShown() const { return !m_notice.isNull(); }
    // The notice's "Accept" button; null while no notice shows.
    QPushButton* AcceptButton() const;
    void OnAccept();

    // While the notice shows, tall enough for its text to stand clear above its button.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PlaceNotice();
    // The notice goes; the list takes the focus policy and the focus back.
    void DropNotice();

    QPointer<QWidget> m_notice;
    Qt::FocusPolicy m_uncoveredFocusPolicy = Qt::StrongFocus;
};
