/*
 * Provides the text labels and round pictures that the home cards are built from. labelValue()
 * shows the markup made by labelValueHtml(), which escapes both of its parts, while
 * selectableText() passes its text on to plainLabel(). CirclePicture keeps its image, radius and
 * camera mark as state and redraws from them after a change; circlePicture() fills one from an app
 * resource.
 */
#include "home/home_text.h"

#include "constants/colours.h"
#include "utils/icons.h"
#include "widgets/plain_label.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace plovar {

QLabel *selectableText(const QString &text, int pixelSize, QFont::Weight weight, QWidget *parent,
                       const QString &objectName) {
    QLabel *label = plainLabel(text, pixelSize, weight, colour(argb::black87), parent, objectName,
                               Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QString labelValueHtml(const QString &label, const QString &value, bool boldLabel) {
    const QString shownLabel = label.toHtmlEscaped();
    // The value is escaped before its line breaks become tags, as the other order would show the
    // tags as text. "a<b\nc" becomes "a&lt;b<br>c".
    return (boldLabel ? QStringLiteral("<b>") + shownLabel + QStringLiteral("</b>") : shownLabel) +
           value.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

QLabel *labelValue(const QString &label, const QString &value, int pixelSize, QWidget *parent,
                   const QString &objectName, bool boldLabel) {
    auto *text = new QLabel(parent);
    text->setObjectName(objectName);
    text->setTextFormat(Qt::RichText);
    text->setText(labelValueHtml(label, value, boldLabel));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = text->font();
    font.setPixelSize(pixelSize);
    text->setFont(font);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, colour(argb::black87));
    text->setPalette(palette);
    return text;
}

CirclePicture::CirclePicture(int radius, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius) {
    // sizeHint() reads m_radius, so the radius has to be set before this call, here and in
    // setRadius().
    setFixedSize(sizeHint());
}

void CirclePicture::setImage(const QImage &image) {
    m_image = image;
    update();
}

void CirclePicture::setRadius(int radius) {
    if (radius == m_radius)
        return;
    m_radius = radius;
    setFixedSize(sizeHint());
    update();
}

void CirclePicture::setCameraMark(bool shown) {
    m_camera = shown;
    update();
}

void CirclePicture::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The circle fills the widget exactly, since the widget's size is fixed at twice the radius.
    const QRectF circle(0, 0, 2 * m_radius, 2 * m_radius);
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.save();
    painter.setClipPath(clip);
    // This grey disc is all that shows while there is no image, and it also lies behind
    // transparent parts of one.
    painter.fillRect(circle, QColor(0xEE, 0xEE, 0xEE));
    if (!m_image.isNull()) {
        // Cover the circle, keeping the picture's proportions.
        const QSizeF scaled =
            QSizeF(m_image.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
        // The scaled picture is centred and the clip cuts what sticks out. With radius 50, a 200 x
        // 100 image keeps that size and starts at x = 50 - 100 = -50, losing 50 pixels on each
        // side.
        const QRectF target(circle.center().x() - scaled.width() / 2,
                            circle.center().y() - scaled.height() / 2, scaled.width(),
                            scaled.height());
        painter.drawImage(target, m_image);
    }
    // Ends the clipping before the camera mark is drawn; the mark sits in the corner of the square
    // and reaches beyond the circle.
    painter.restore();
    if (m_camera) {
        // Radius 50 gives a mark of 27.5 pixels; radius 20 would give 11 and is raised to 18, so
        // the mark stays readable on small pictures.
        const qreal size = qMax(18.0, m_radius * 0.55);
        const QRectF mark(circle.right() - size, circle.bottom() - size, size, size);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour(argb::highlight));
        painter.drawEllipse(mark);
        const QRectF icon = mark.adjusted(size * 0.2, size * 0.2, -size * 0.2, -size * 0.2);
        painter.drawPixmap(icon.toRect(),
                           tintedPixmap(iconPath(QStringLiteral("photo_camera")), Qt::white,
                                        icon.size().toSize(), devicePixelRatioF()));
    }
}

CirclePicture *circlePicture(const QString &resource, int radius, QWidget *parent) {
    auto *picture = new CirclePicture(radius, parent);
    // The image is requested at twice the circle's diameter, 200 x 200 for radius 50, which leaves
    // detail for dense screens. The namespace is needed because the local variable hides the
    // function of the same name.
    picture->setImage(plovar::picture(resource, QSize(4 * radius, 4 * radius)).toImage());
    return picture;
}

} // namespace plovar
