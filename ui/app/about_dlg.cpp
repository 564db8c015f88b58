/*
 * Builds a frameless, fixed 400 × 300 dialog: a child widget repaints a gradient and the program's
 * name on every paint, and a transparent label above it shows the version. The label reads
 * "[version]" until the first show fills it in, and VersionText reports whichever is current. A
 * mouse release on the picture, caught by an event filter installed on it, and Return or Enter
 * both accept the dialog; other keys go to QDialog.
 */
#include "ui/app/about_dlg.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// The picture: a sea at dusk with the program's name.
void DrawAboutPicture(QPainter& painter)
{
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0.0, QColor(12, 34, 72));
    sky.setColorAt(0.6, QColor(36, 92, 140));
    // The stops at 0.6 and 0.61 change colour within 3 pixels, a sharp horizon at y = 180 of 300;
    // the name's box, 120 to 180, ends on it.
    sky.setColorAt(0.61, QColor(10, 60, 96));
    sky.setColorAt(1.0, QColor(4, 28, 52));
    painter.fillRect(QRect(0, 0, kWidth, kHeight), sky);
    painter.setPen(QColor(230, 240, 250));
    QFont font = painter.font();
    font.setPointSize(28);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 120, kWidth, 60), Qt::AlignCenter, QStringLiteral("Keelsight"));
}

// The picture drawn at each paint, so that it has the pixels of the screen it is shown on at any
// device pixel ratio.
class AboutPicture final : public QWidget {
public:
    // The paint fills the whole rectangle, so Qt need not clear the background first.
    explicit AboutPicture(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        DrawAboutPicture(painter);
    }
};

}  // namespace

CAboutDlg::CAboutDlg(QString fileVersion, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_fileVersion(std::move(fileVersion))
{
    setFixedSize(kWidth, kHeight);
    m_picture = new AboutPicture(this);
    m_picture->setObjectName(QStringLiteral("picture"));
    m_picture->setGeometry(0, 0, kWidth, kHeight);
    // Lets eventFilter see the picture's mouse events before the picture does.
    m_picture->installEventFilter(this);
    // Made after the picture, so it stacks above it; the transparent background lets the gradient
    // show through.
    m_version = new QLabel(QStringLiteral("[version]"), this);
    m_version->setObjectName(QStringLiteral("version"));
    m_version->setAlignment(Qt::AlignCenter);
    m_version->setFrameShape(QFrame::Panel);
    m_version->setFrameShadow(QFrame::Sunken);
    m_version->setStyleSheet(QStringLiteral("color: rgb(230, 240, 250); background: transparent;"));
    m_version->setGeometry(28, 78, 160, 20);
}

QString CAboutDlg::VersionText() const
{
    return m_version->text();
}

void CAboutDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_version->setText(QStringLiteral("Version ") + m_fileVersion);
}

bool CAboutDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Only the release is taken, so a press alone leaves the dialog open.
    if (watched == m_picture && event->type() == QEvent::MouseButtonRelease) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CAboutDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
