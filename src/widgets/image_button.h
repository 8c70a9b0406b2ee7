#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace plovar {

// A picture of the resources that reacts to a tap, drawn to fit its box
// (aspect ratio kept, centred).
class ImageButton : public QAbstractButton {
    Q_OBJECT
public:
    ImageButton(const QString &resource, const QSize &box, const QString &accessibleName,
                QWidget *parent = nullptr);

    QString resource() const { return m_resource; }
    QSize sizeHint() const override { return m_box; }
    void setBox(const QSize &box);

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    QString m_resource;
    QSize m_box;
    QPixmap m_pixmap; // drawn for m_pixmapSize at the pixmap's own ratio
    QSize m_pixmapSize;
    bool m_keyboardFocus = false; // the focus frame shows only for keyboard focus
};

} // namespace plovar
