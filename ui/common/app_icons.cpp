#include "ui/common/app_icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <atomic>

// The resources sit in a static library; naming their loader here makes every program that shows an
// icon carry them. It has to be called from outside any namespace.
static void LoadIconResources()
{
    Q_INIT_RESOURCE(keelsight_icons);
}

namespace ui {

namespace {

constexpr std::array<int, 7> kIconSizes = {16, 24, 32, 48, 64, 128, 256};

std::atomic<int> g_picturesRead{0};

// An icon drawn at every size of kIconSizes whose pictures are read only when a size is first
// asked for: a window's title bar wants one size, so the others are never decoded. What it gives
// at any size is what an icon holding all the pictures gives, since each request is answered by an
// icon holding the picture such an icon would pick.
class PngsOnDemand final : public QIconEngine {
public:
    explicit PngsOnDemand(QString name) : m_name(std::move(name)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        Load(size);
        return m_loaded.pixmap(size, mode, state);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        Load(size * scale);
        return m_loaded.pixmap(size, scale, mode, state);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Load(rect.size() * painter->device()->devicePixelRatio());
        m_loaded.paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        Load(size);
        return m_loaded.actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int size : kIconSizes)
            sizes.append(QSize(size, size));
        return sizes;
    }

    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("KeelsightPngsOnDemand"); }
    QIconEngine* clone() const override { return new PngsOnDemand(*this); }

private:
    // The smallest picture at least as large as the request, else the largest: the one an icon
    // holding them all would choose.
    static int PictureFor(const QSize& wanted)
    {
        const int area = wanted.width() * wanted.height();
        for (int size : kIconSizes)
            if (size * size >= area)
                return size;
        return kIconSizes.back();
    }

    void Load(const QSize& wanted)
    {
        const int size = PictureFor(wanted);
        const auto slot = static_cast<std::size_t>(std::find(kIconSizes.begin(), kIconSizes.end(), size) -
                                                   kIconSizes.begin());
        if (m_read[slot])
            return;
        m_read[slot] = true;
        ++g_picturesRead;
        m_loaded.addFile(QStringLiteral(":/icons/%1_%2.png").arg(m_name).arg(size), QSize(size, size));
    }

    QString m_name;
    QIcon m_loaded;
    std::array<bool, kIconSizes.size()> m_read{};
};

QIcon IconAtEverySize(const char* name)
{
    [[maybe_unused]] static const bool loaded = [] {
        LoadIconResources();
        return true;
    }();
    return QIcon(new PngsOnDemand(QLatin1String(name)));
}

}  // namespace

namespace {

constexpr QSize kToolSize{16, 15};

template <class Draw>
QIcon ToolIcon(Draw draw)
{
    QPixmap picture(kToolSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    painter.end();
    return QIcon(picture);
}

}  // namespace

QIcon AboutToolIcon()
{
    return ToolIcon([](QPainter& p) {
        p.setPen(QPen(QColor(20, 70, 150), 1));
        p.setBrush(QColor(40, 110, 210));
        p.drawEllipse(QRectF(1.5, 1, 13, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(7, 3, 2, 2));
        p.drawRect(QRectF(7, 6, 2, 6));
    });
}

QIcon RefreshToolIcon()
{
    return ToolIcon([](QPainter& p) {
        p.setPen(QPen(QColor(30, 130, 60), 2, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(3, 2.5, 10, 10), 60 * 16, 290 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 130, 60));
        p.drawPolygon(QPolygonF({QPointF(9, 0.5), QPointF(14, 3), QPointF(9, 6.5)}));
    });
}

QIcon LogToolIcon()
{
    return ToolIcon([](QPainter& p) {
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 1.5, 9, 12));
        p.setPen(QPen(QColor(60, 60, 160), 1));
        for (qreal y : {4.5, 7.0, 9.5})
            p.drawLine(QPointF(5, y), QPointF(11, y));
    });
}

int IconPicturesRead()
{
    return g_picturesRead.load();
}

QIcon MainWindowIcon()
{
    return IconAtEverySize("keelsight");
}

QIcon ConnectionIcon()
{
    return IconAtEverySize("connection");
}

}  // namespace ui
