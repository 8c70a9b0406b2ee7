#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

class QLabel;

namespace plovar {

// Colour and icon of a message kind ("failure", "success", "warning", "help",
// "acknowledge"; any other text gets the fallback).
QColor getContentColour(const QString &kind);
QString msgIcon(const QString &kind);
// The kind's colour with its HSL lightness lowered by 0.1.
QColor darkerTint(const QColor &colour);

// Where the parts of a message box go, from the screen's width and height and
// the message's length in characters. Rectangles are in the widget's
// coordinates; the box starts below the badge's overhang.
struct MsgBoxGeometry {
    enum class ScreenClass { Mobile, Tablet, Desktop };
    ScreenClass screenClass;
    double lengthFactor;
    QRectF box;
    QRectF badge;
    QRectF badgeIcon;
    QRectF bubbles;
    QRectF title;
    QRectF message;
    double titleSize;
    double messageSize;
    double widgetHeight;
};
// The box is as wide as the screen less the margins, or narrower where the
// widget is given less (availableWidth). When the message's height at its
// width is known (messageHeight), the box ends a margin below the message,
// however long its text, and is never lower than its bubbles.
MsgBoxGeometry msgBoxGeometry(double screenWidth, double screenHeight, qsizetype messageLength,
                              double titleHeight = -1, double availableWidth = -1,
                              double messageHeight = -1);

// A rounded box in the kind's colour with the kind's icon on a badge above its
// top edge, bubbles in its bottom-left corner, a white title and message.
// Sized by the window it is shown in.
class MsgBox : public QWidget {
    Q_OBJECT
public:
    MsgBox(const QString &kind, const QString &title, const QString &message,
           QWidget *parent = nullptr);

    QString kind() const { return m_kind; }
    MsgBoxGeometry geometryNow() const { return m_geometry; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout(const QSize &window);

    QString m_kind;
    QString m_message;
    QLabel *m_title;
    QLabel *m_text;
    MsgBoxGeometry m_geometry{};
};

// The message box of a kind, for welcome and acknowledgement texts.
MsgBox *buildMsgBox(QWidget *context, const QString &kind, const QString &title,
                    const QString &message);

} // namespace plovar
