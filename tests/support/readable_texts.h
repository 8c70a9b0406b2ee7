// Texts as they are drawn, each checked against its ground. The widget is
// painted once more onto a device that keeps only what is written (each text
// with its place, pen and font), and the ground of each text is the commonest
// colour just around its letters in the widget's own picture. Small text must
// stand out from its ground by 4.5:1, large text (24 px, or 18.7 px bold) by
// 3:1: the contrast ratio of relative luminances.
#pragma once

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QFontInfo>
#include <QGraphicsEffect>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTextItem>
#include <QTransform>
#include <QWidget>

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
    // Where and how its letters are drawn: the baseline's start, in the
    // coordinates that the transform maps to the widget's.
    QPointF at;
    QTransform transform;
    QFont font;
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
        const QRectF whole = transform.mapRect(
            QRectF(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
        QRectF rect = whole;
        if (painter()->hasClipping())
            rect &= transform.mapRect(painter()->clipBoundingRect());
        // A line cut through by its clip (scrolled half out of view) is read
        // where it shows whole.
        if (rect.width() < 1 || rect.height() < whole.height() / 2)
            return;
        const QFont font = item.font();
        // The scale of the transform, turned or not.
        const double size = QFontInfo(font).pixelSize() * std::sqrt(std::abs(transform.determinant()));
        texts.push_back({item.text(), rect, state->pen().color(), state->opacity(), size,
                         font.weight() >= QFont::DemiBold, at, transform, font});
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

// The pixels of the area that the text's letters cover, grown by the given
// number of pixels on every side.
inline QImage letterMask(const DrawnText &text, const QRect &area, int grow) {
    QImage mask(area.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setTransform(text.transform *
                             QTransform::fromTranslate(-area.left(), -area.top()));
        painter.setFont(text.font);
        painter.setPen(Qt::white);
        painter.drawText(text.at, text.text);
    }
    QImage grown(mask.size(), QImage::Format_Grayscale8);
    grown.fill(0);
    for (int y = 0; y < mask.height(); ++y) {
        const uchar *line = mask.constScanLine(y);
        for (int x = 0; x < mask.width(); ++x) {
            if (!line[x])
                continue;
            for (int dy = -grow; dy <= grow; ++dy) {
                if (y + dy < 0 || y + dy >= mask.height())
                    continue;
                uchar *out = grown.scanLine(y + dy);
                for (int dx = -grow; dx <= grow; ++dx) {
                    if (x + dx >= 0 && x + dx < mask.width())
                        out[x + dx] = 255;
                }
            }
        }
    }
    return grown;
}

// The ground of a text: the commonest colour of the picture just outside its
// letters, from the second to the fourth pixel around them (the first holds
// their smoothed edges), within the part of the text's line that shows. Colours are
// counted in steps of sixteen per channel, so that a gradient counts as one
// ground, and the ground is the commonest colour in the commonest step (a
// mean would take in the last traces of the letters' smoothing).
inline QRgb groundOf(const QImage &image, const DrawnText &text, const QRect &rect) {
    constexpr int edge = 1;
    constexpr int reach = 4;
    const QRect area = rect.adjusted(-reach, -reach, reach, reach) & image.rect();
    const QImage letters = letterMask(text, area, edge);
    const QImage near = letterMask(text, area, reach);
    QHash<QRgb, int> pixels;
    QHash<QRgb, int> steps;
    const auto stepOf = [](QRgb pixel) {
        return qRgb(qRed(pixel) & 0xF0, qGreen(pixel) & 0xF0, qBlue(pixel) & 0xF0);
    };
    // Only within the line's own height: the ground between and beside the
    // letters, not a border or a rule that runs along the line above or below.
    for (int y = qMax(area.top(), rect.top()); y <= qMin(area.bottom(), rect.bottom()); ++y) {
        const uchar *covered = letters.constScanLine(y - area.top());
        const uchar *around = near.constScanLine(y - area.top());
        for (int x = area.left(); x <= area.right(); ++x) {
            if (covered[x - area.left()] || !around[x - area.left()])
                continue;
            const QRgb pixel = image.pixel(x, y) | 0xFF000000;
            ++pixels[pixel];
            ++steps[stepOf(pixel)];
        }
    }
    QRgb step = 0;
    int most = 0;
    for (auto it = steps.cbegin(); it != steps.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            step = it.key();
        }
    }
    QRgb ground = qRgb(255, 255, 255);
    most = 0;
    for (auto it = pixels.cbegin(); it != pixels.cend(); ++it) {
        if (stepOf(it.key()) == step && it.value() > most) {
            most = it.value();
            ground = it.key();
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
    // A line that a scroll area's edge cuts through is read where it shows whole.
    QList<QRect> viewports;
    for (QAbstractScrollArea *area : widget->findChildren<QAbstractScrollArea *>()) {
        if (area->isVisibleTo(widget))
            viewports.append(QRect(area->viewport()->mapTo(widget, QPoint()),
                                   area->viewport()->size()));
    }
    QStringList failures;
    for (const DrawnText &text : page.texts) {
        const QRect rect = text.rect.toAlignedRect();
        if (!rect.intersects(page.image.rect()))
            continue;
        bool cut = false;
        for (const QRect &viewport : std::as_const(viewports))
            cut = cut || (viewport.intersects(rect) && (rect.top() < viewport.top() ||
                                                        rect.bottom() > viewport.bottom()));
        if (cut)
            continue;
        bool inDisabled = false;
        for (const QRect &area : std::as_const(disabled))
            inDisabled = inDisabled || area.contains(rect.center());
        if (inDisabled || text.pen.alpha() == 0 || text.opacity == 0)
            continue;
        const QRgb ground = groundOf(page.image, text, rect);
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

// unreadableTexts() of the widget as it stands and of every part of it that
// scrolls into view: each scroll area (a scrolled page, a table, a row of
// tabs) that shows and can scroll is stepped through a page at a time, inside
// the scroll area that holds it brought into view first, and put back where
// it stood.
inline QStringList unreadableTextsScrolledThrough(QWidget *widget) {
    QStringList failures = unreadableTexts(widget);
    const auto areas = widget->findChildren<QAbstractScrollArea *>();
    for (QAbstractScrollArea *area : areas) {
        if (!area->isVisibleTo(widget))
            continue;
        QList<std::pair<QScrollBar *, int>> moved; // to put back as they stood
        for (QWidget *up = area->parentWidget(); up && up != widget; up = up->parentWidget()) {
            if (auto *outer = qobject_cast<QScrollArea *>(up)) {
                for (QScrollBar *bar : {outer->verticalScrollBar(), outer->horizontalScrollBar()})
                    moved.append({bar, bar->value()});
                outer->ensureWidgetVisible(area, 0, 0);
            }
        }
        for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
            if (bar->maximum() <= bar->minimum())
                continue;
            const int before = bar->value();
            for (int value = bar->minimum();; value += qMax(1, bar->pageStep())) {
                bar->setValue(qMin(value, bar->maximum()));
                QCoreApplication::processEvents();
                failures << unreadableTexts(widget);
                if (value >= bar->maximum())
                    break;
            }
            bar->setValue(before);
        }
        for (auto it = moved.crbegin(); it != moved.crend(); ++it)
            it->first->setValue(it->second);
        QCoreApplication::processEvents();
    }
    failures.removeDuplicates();
    return failures;
}

} // namespace plovar::test

// Fails the test function with every text of the widget that does not stand
// out enough from its ground, wherever its scroll areas stand.
#define PLOVAR_VERIFY_READABLE(widget)                                                             \
    do {                                                                                           \
        const QStringList unreadable_ = plovar::test::unreadableTextsScrolledThrough(widget);      \
        QVERIFY2(unreadable_.isEmpty(), qPrintable(unreadable_.join(u'\n')));                      \
    } while (false)
