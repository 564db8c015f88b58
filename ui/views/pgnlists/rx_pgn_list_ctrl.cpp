/*
 * Implements the receive list's covering notice. ShowReceiveAllNotice checks and stamps the stored
 * show time, lays a CReceiveAllNoticePanel over the contents, and moves the tab stop and the focus
 * to the panel's Accept button. While the panel exists, resizeEvent keeps it on contentsRect, and
 * wheel and key events stop at the list. A click on Accept runs OnAccept, which, like Populate,
 * goes through DropNotice: the panel is hidden and deleted later, and the list gets back its focus
 * policy and focus.
 */
#include "ui/views/pgnlists/rx_pgn_list_ctrl.h"

#include "platform/local_clock.h"
#include "ui/common/settings_keys.h"
#include "ui/common/text.h"
#include "ui/views/pgnlists/receive_all_notice.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The notice's text fills the middle half of the list, its button's top stands 75 pixels above the
// bottom: from this height on they do not meet.
constexpr int kNoticeMinHeight = 300;

const QColor kNoticeBackground = QColor::fromRgba(0xFFBEBEBE);
const QColor kNoticeText = QColor::fromRgba(0xFF006400);

QFont NoticeFont(int pixels)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    return font;
}

// Covers the whole list; eats the wheel and the mouse so that nothing underneath scrolls or ticks.
class CReceiveAllNoticePanel : public QWidget {
public:
    explicit CReceiveAllNoticePanel(QWidget* parent) : QWidget(parent)
    {
        // The background is not auto-filled because paintEvent fills the panel's whole rect
        // itself.
        setAutoFillBackground(false);
        auto* accept = new QPushButton(ui::FromCp1252(kReceiveAllNoticeButton), this);
        accept->setObjectName(QStringLiteral("Accept"));
    }

    // The button is found by object name, so the panel keeps no pointer of its own to it.
    QPushButton* Accept() const { return findChild<QPushButton*>(QStringLiteral("Accept")); }

    void Place(const QRect& area)
    {
        setGeometry(area);
        const int w = area.width();
        // Places a 90 by 30 button, centred across, with its top 75 pixels above the bottom. In a
        // 400 by 300 area the button sits at x 155, y 225.
        const int top = static_cast<int>(static_cast<double>(area.height()) - 75.0);
        Accept()->setGeometry(w / 2 - 45, top, 90, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const int w = width();
        const int h = height();
        painter.fillRect(rect(), kNoticeBackground);
        painter.setPen(kNoticeText);
        painter.setFont(NoticeFont(23));
        painter.drawText(QRectF(0, h / 12.0, w, h / 6.0), Qt::AlignCenter, ui::FromCp1252(kReceiveAllNoticeTitle));
        painter.setFont(NoticeFont(10));
        // The text box runs from a quarter to three quarters of the height. At a height of 300 it
        // ends at 225, just where the button begins.
        painter.drawText(QRectF(w / 10.0, h / 4.0, 8.0 * w / 10.0, h / 2.0), Qt::AlignCenter | Qt::TextWordWrap,
                         ui::FromCp1252(kReceiveAllNoticeText));
    }
    void wheelEvent(QWheelEvent* event) override { event->accept(); }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
};

}  // namespace

CRxPGNListCtrl::CRxPGNListCtrl(QWidget* parent) : CPGNListCtrl(kReceiveList, parent) {}

void CRxPGNListCtrl::Populate()
{
    DropNotice();
    CPGNListCtrl::Populate();
}

void CRxPGNListCtrl::DropNotice()
{
    if (!m_notice)
        return;
    QWidget* focus = QApplication::focusWidget();
    // Read before hiding, because hiding the panel moves the focus away from its button.
    const bool noticeHadFocus = m_notice->isAncestorOf(focus);
    // The button may be the one calling: it goes once its click has returned.
    m_notice->hide();
    m_notice->deleteLater();
    m_notice = nullptr;
    setFocusPolicy(m_uncoveredFocusPolicy);
    if (noticeHadFocus)
        setFocus(Qt::OtherFocusReason);
}

QPushButton* CRxPGNListCtrl::AcceptButton() const
{
    return m_notice ? static_cast<CReceiveAllNoticePanel*>(m_notice.data())->Accept() : nullptr;
}

void CRxPGNListCtrl::ShowReceiveAllNotice()
{
    if (m_notice)
        return;
    const int64_t now = platform::LocalNow().epochSeconds;
    if (!ReceiveAllNoticeDue(now, ui::settings::ReadBinary(ui::settings::kShowTime)))
        return;
    setEnabled(true);
    // The time is stored when the notice appears, not when it is accepted, so the seven days count
    // from its appearance.
    ui::settings::WriteBinary(ui::settings::kShowTime, EncodeShowTime(now));
    auto* panel = new CReceiveAllNoticePanel(this);
    connect(panel->Accept(), &QPushButton::clicked, this, &CRxPGNListCtrl::OnAccept);
    m_notice = panel;
    PlaceNotice();
    panel->show();
    panel->raise();
    updateGeometry();
    // The covered list is no stop of the tab order; the notice's button takes its place there.
    const bool hadFocus = hasFocus();
    // Saved before NoFocus is set, so DropNotice can restore whatever policy the list had.
    m_uncoveredFocusPolicy = focusPolicy();
    QWidget::setTabOrder(this, panel->Accept());
    setFocusPolicy(Qt::NoFocus);
    if (hadFocus)
        panel->Accept()->setFocus(Qt::OtherFocusReason);
}

QSize CRxPGNListCtrl::minimumSizeHint() const
{
    QSize size = CPGNListCtrl::minimumSizeHint();
    if (m_notice)
        size.setHeight(std::max(size.height(), kNoticeMinHeight + 2 * frameWidth()));
    return size;
}

void CRxPGNListCtrl::OnAccept()
{
    // A second click, or a call after the notice has gone, does nothing.
    if (!m_notice)
        return;
    DropNotice();
    viewport()->update();
    updateGeometry();
}

void CRxPGNListCtrl::PlaceNotice()
{
    if (m_notice)
        static_cast<CReceiveAllNoticePanel*>(m_notice.data())->Place(contentsRect());
}

void CRxPGNListCtrl::resizeEvent(QResizeEvent* event)
{
    CPGNListCtrl::resizeEvent(event);
    PlaceNotice();
}

void CRxPGNListCtrl::wheelEvent(QWheelEvent* event)
{
    if (m_notice) {
        event->accept();
        return;
    }
    // When the list is uncovered, a wheel turn over it also gives it the keyboard focus.
    setFocus(Qt::MouseFocusReason);
    CPGNListCtrl::wheelEvent(event);
}

void CRxPGNListCtrl::keyPressEvent(QKeyEvent* event)
{
    if (m_notice) {
        event->accept();
        return;
    }
    CPGNListCtrl::keyPressEvent(event);
}
