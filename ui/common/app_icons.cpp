#include "ui/common/app_icons.h"

#include "resources/icons/icon_pixels.h"

#include <QIconEngine>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>
#include <atomic>
#include <map>
#include <span>
#include <utility>
#include <vector>

namespace ui {

namespace {

std::atomic<int> g_picturesRead{0};

// The size in the screen's pixels that QIconEngine::scaledPixmap() is asked for. Up to Qt 6.7,
// QIcon::pixmap() passes the size it was given times the ratio (and calls pixmap() instead at a
// ratio of 1 or less); from Qt 6.8 on it passes the size it was given, at every ratio. Either way
// it gives the returned picture its ratio from the picture's size.
QSize ScreenPixels(const QSize& size, qreal scale)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    return size * scale;
#else
    (void)scale;
    return size;
#endif
}

// An icon drawn at the sizes of its ready pictures (icon_pixels.h), each turned into a pixmap only
// when its size is first asked for: a connection window's title bar wants one size, so the others
// are never made. A picture is read in place and decodes nothing: making its pixmap is its one
// copy. What it gives at any size is what an icon holding all the pictures gives, since each
// request is answered by an icon holding the picture such an icon would pick.
class PicturesOnDemand final : public QIconEngine {
public:
    explicit PicturesOnDemand(std::span<const icon_pixels::Picture> pictures)
        : m_pictures(pictures), m_read(pictures.size(), false)
    {
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        Load(size);
        return m_loaded.pixmap(size, mode, state);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        const QSize pixels = ScreenPixels(size, scale);
        Load(pixels);
        return m_loaded.pixmap(pixels, 1.0, mode, state);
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
        for (const icon_pixels::Picture& picture : m_pictures)
            sizes.append(QSize(picture.size, picture.size));
        return sizes;
    }

    bool isNull() override { return m_pictures.empty(); }
    QString key() const override { return QStringLiteral("KeelsightPicturesOnDemand"); }
    QIconEngine* clone() const override { return new PicturesOnDemand(*this); }

private:
    // The smallest picture at least as large as the request, else the largest: the one an icon
    // holding them all would choose.
    std::size_t PictureFor(const QSize& wanted) const
    {
        const int area = wanted.width() * wanted.height();
        for (std::size_t i = 0; i < m_pictures.size(); ++i)
            if (m_pictures[i].size * m_pictures[i].size >= area)
                return i;
        return m_pictures.size() - 1;
    }

    void Load(const QSize& wanted)
    {
        if (m_pictures.empty())
            return;
        const std::size_t slot = PictureFor(wanted);
        if (m_read[slot])
            return;
        m_read[slot] = true;
        ++g_picturesRead;
        const icon_pixels::Picture& picture = m_pictures[slot];
        const QImage pixels(reinterpret_cast<const uchar*>(picture.argb), picture.size, picture.size,
                            qsizetype{picture.size} * 4, QImage::Format_ARGB32);
        m_loaded.addPixmap(QPixmap::fromImage(pixels));
    }

    std::span<const icon_pixels::Picture> m_pictures;
    QIcon m_loaded;
    std::vector<bool> m_read;
};

QIcon IconAtEverySize(std::string_view name)
{
    return QIcon(new PicturesOnDemand(icon_pixels::PicturesOf(name)));
}

}  // namespace

namespace {

constexpr QSize kToolSize{16, 15};

using Drawing = void (*)(QPainter&);

// A toolbar picture, drawn in a box of kToolSize, drawn again for each size in pixels it is first
// asked at, so that a screen of any device pixel ratio gets a picture of its own pixels and not one
// blown up. Nothing is drawn until a size is asked for. Each drawing is held by an icon of its own
// that answers the request, so that a disabled button's picture is made from it as the style makes
// any other.
class DrawnAtEveryScale final : public QIconEngine {
public:
    explicit DrawnAtEveryScale(Drawing draw) : m_draw(draw) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Picture(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return Picture(ScreenPixels(size, scale), mode, state, scale);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The pixels painted into: the painter's device is a widget's when the widget is rendered
        // into a picture of another ratio.
        const qreal scale = painter->paintEngine()->paintDevice()->devicePixelRatio();
        const QPixmap picture = Picture(rect.size() * scale, mode, state, scale);
        const QSizeF box = picture.deviceIndependentSize();
        painter->drawPixmap(QRectF(rect.x() + (rect.width() - box.width()) / 2,
                                   rect.y() + (rect.height() - box.height()) / 2, box.width(), box.height()),
                            picture, QRectF(picture.rect()));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return Fit(size); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {kToolSize}; }

    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("KeelsightDrawnAtEveryScale"); }
    QIconEngine* clone() const override { return new DrawnAtEveryScale(*this); }

private:
    // The box scaled to fit the size, rounded to whole pixels.
    static QSize Fit(const QSize& size)
    {
        const qreal scale =
            std::min(qreal(size.width()) / kToolSize.width(), qreal(size.height()) / kToolSize.height());
        return {qRound(kToolSize.width() * scale), qRound(kToolSize.height() * scale)};
    }

    QPixmap Picture(const QSize& pixels, QIcon::Mode mode, QIcon::State state, qreal scale)
    {
        const QSize box = Fit(pixels);
        if (box.isEmpty())
            return {};
        QIcon& drawn = m_drawn[std::pair(box.width(), box.height())];
        if (drawn.isNull())
            drawn = QIcon(Draw(box));
        // Asked at the ratio 1, so that the icon gives the drawing's own pixels.
        QPixmap picture = drawn.pixmap(box, 1.0, mode, state);
        picture.setDevicePixelRatio(scale);
        return picture;
    }

    QPixmap Draw(const QSize& pixels) const
    {
        QPixmap picture(pixels);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(qreal(pixels.width()) / kToolSize.width(), qreal(pixels.height()) / kToolSize.height());
        m_draw(painter);
        return picture;
    }

    Drawing m_draw;
    std::map<std::pair<int, int>, QIcon> m_drawn;
};

QIcon ToolIcon(Drawing draw)
{
    return QIcon(new DrawnAtEveryScale(draw));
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
