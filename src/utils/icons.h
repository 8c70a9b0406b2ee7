#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;
class QSvgRenderer;

namespace plovar {

// The resource path of an app icon by its name ("home" gives ":/assets/icons/home.svg").
QString iconPath(const QString &name);

// An SVG picture of the resources drawn in one colour at the given logical size,
// for the given device pixel ratio. The picture's own colours are replaced,
// its transparency kept.
QPixmap tintedPixmap(const QString &resource, const QColor &colour, const QSize &size,
                     qreal devicePixelRatio = 1.0);

// An app icon in one colour, sharp at every size it is drawn at.
QIcon tintedIcon(const QString &name, const QColor &colour);

// An SVG or PNG picture of the resources at the given logical size, keeping its aspect ratio.
QPixmap picture(const QString &resource, const QSize &size, qreal devicePixelRatio = 1.0);

// Draws an SVG picture so that it covers an area: scaled with its aspect
// ratio kept until it fills the area, cut evenly at the sides that overflow,
// and drawn only inside the area.
void drawCover(QPainter &painter, QSvgRenderer &renderer, const QRect &area);

} // namespace plovar
