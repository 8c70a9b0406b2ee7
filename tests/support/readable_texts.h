// Texts as they are drawn, each checked against its ground. The widget is
// painted once more onto a device that keeps only what is written (each text
// with its place, pen and font), and the ground of each text is the commonest
// colour under it in the widget's own picture. Small text must stand out from
// its ground by 4.5:1, large text (24 px, or 18.7 px bold) by 3:1: the
// contrast ratio of relative luminances.
#pragma once

#include <QFontInfo>
#include <QGraphicsEffect>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStringList>
#include <QTextItem>
#include <QWidget>

#include <array>
#include <climits>
#include <cmath>
#include <vector>

namespace plovar::test {

inline double luminance(QRgb rgb) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

inline double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The colour over the ground at the given opacity.
inline QRgb over(QColor colour, double opacity, QRgb ground) {
    const double a = colour.alphaF() * opacity;
    const auto mix = [a](int top, int bottom) {
        return int(std::lround(top * a + bottom * (1 - a)));
    };
    return qRgb(mix(colour.red(), qRed(ground)), mix(colour.green(), qGreen(ground)),
                mix(colour.blue(), qBlue(ground)));
}

struct DrawnText {
    QString text;
    QRectF rect; // in the widget's coordinates
    QColor pen;
    double opacity = 1;
    double pixelSize = 0;
    bool bold = false;
};

namespace detail {

// Keeps each text written and draws nothing.
class TextRecorder final : public QPaintEngine {
public:
    TextRecorder()
        : QPaintEngine(QPaintEngine::AllFeatures) {}

    std::vector<DrawnText> texts;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath &) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF &at, const QTextItem &item) override {
        if (item.text().trimmed().isEmpty())
            return;
        const QTransform transform = state->transform();
        QRectF rect = transform.mapRect(
            QRectF(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
        if (painter()->hasClipping())
            rect &= transform.mapRect(painter()->clipBoundingRect());
        if (rect.width() < 1 || rect.height() < 1)
            return; // clipped away
        const QFont font = item.font();
        const double size = QFontInfo(font).pixelSize() * std::abs(transform.m22());
        texts.push_back({item.text(), rect, state->pen().color(), state->opacity(), size,
                         font.weight() >= QFont::DemiBold});
    }
};

class TextDevice final : public QPaintDevice {
public:
    explicit TextDevice(QSize size)
        : m_size(size) {}
    QPaintEngine *paintEngine() const override { return &recorder; }
    mutable TextRecorder recorder;

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSize m_size;
};

} // namespace detail

// Every text the widget and its children draw, where they stand now. Shadows
// and other effects are left off while it is painted (they draw their widget
// as a picture, which hides its texts), and so is the picture of the widget
// that the grounds are read from.
struct DrawnPage {
    std::vector<DrawnText> texts;
    QImage image;
};

inline DrawnPage drawPage(QWidget *widget) {
    QList<QGraphicsEffect *> effects;
    for (QWidget *child : widget->findChildren<QWidget *>()) {
        if (QGraphicsEffect *effect = child->graphicsEffect(); effect && effect->isEnabled()) {
            effect->setEnabled(false);
            effects.append(effect);
        }
    }
    detail::TextDevice device(widget->size());
    widget->render(&device);
    DrawnPage page{std::move(device.recorder.texts),
                   widget->grab().toImage().convertToFormat(QImage::Format_RGB32)};
    for (QGraphicsEffect *effect : effects)
        effect->setEnabled(true);
    return page;
}

// The ground around a text: the commonest colour of the picture in a frame two
// pixels wide around the text's rectangle, where no letter reaches. Colours
// are counted in steps of eight per channel, so that a gradient counts as one
// ground, and the ground is the mean of the pixels in the commonest step.
inline QRgb groundOf(const QImage &image, const QRect &rect) {
    const QRect outer = rect.adjusted(-2, -2, 2, 2) & image.rect();
    QHash<QRgb, std::pair<int, std::array<qint64, 3>>> steps;
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (rect.contains(x, y))
                continue;
            const QRgb pixel = image.pixel(x, y);
            auto &[count, sums] =
                steps[qRgb(qRed(pixel) & 0xF8, qGreen(pixel) & 0xF8, qBlue(pixel) & 0xF8)];
            ++count;
            sums[0] += qRed(pixel);
            sums[1] += qGreen(pixel);
            sums[2] += qBlue(pixel);
        }
    }
    QRgb ground = qRgb(255, 255, 255);
    int most = 0;
    for (auto it = steps.cbegin(); it != steps.cend(); ++it) {
        const auto &[count, sums] = it.value();
        if (count > most) {
            most = count;
            ground = qRgb(int(sums[0] / count), int(sums[1] / count), int(sums[2] / count));
        }
    }
    return ground;
}

inline bool isLargeText(const DrawnText &text) {
    return text.pixelSize >= 24 || (text.bold && text.pixelSize >= 18.66);
}

// One line for each text that does not stand out enough from its ground:
// "<text>" <ink> on <ground>: <ratio>:1, <size> px[ bold] at <x>,<y>. Texts inside a
// disabled widget are left out: an inactive control need not be read.
inline QStringList unreadableTexts(QWidget *widget) {
    const DrawnPage page = drawPage(widget);
    QList<QRect> disabled;
    for (QWidget *child : widget->findChildren<QWidget *>()) {
        if (child->isVisibleTo(widget) && !child->isEnabled())
            disabled.append(QRect(child->mapTo(widget, QPoint()), child->size()));
    }
    QStringList failures;
    for (const DrawnText &text : page.texts) {
        const QRect rect = text.rect.toAlignedRect();
        if (!rect.intersects(page.image.rect()))
            continue;
        bool inDisabled = false;
        for (const QRect &area : std::as_const(disabled))
            inDisabled = inDisabled || area.contains(rect.center());
        if (inDisabled || text.pen.alpha() == 0 || text.opacity == 0)
            continue;
        const QRgb ground = groundOf(page.image, rect);
        const QRgb ink = over(text.pen, text.opacity, ground);
        const double ratio = contrast(ink, ground);
        if (ratio < (isLargeText(text) ? 3.0 : 4.5))
            failures << QStringLiteral("\"%1\" %2 on %3: %4:1, %5 px%6")
                                .arg(text.text.left(40), QColor(ink).name(), QColor(ground).name())
                                .arg(ratio, 0, 'f', 2)
                                .arg(text.pixelSize, 0, 'f', 0)
                                .arg(text.bold ? QStringLiteral(" bold") : QString()) +
                            QStringLiteral(" at %1,%2").arg(rect.x()).arg(rect.y());
    }
    failures.removeDuplicates();
    return failures;
}

} // namespace plovar::test

// Fails the test function with every text of the widget that does not stand
// out enough from its ground.
#define PLOVAR_VERIFY_READABLE(widget)                                                             \
    do {                                                                                           \
        const QStringList unreadable_ = plovar::test::unreadableTexts(widget);                     \
        QVERIFY2(unreadable_.isEmpty(), qPrintable(unreadable_.join(u'\n')));                      \
    } while (false)
