#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

class QLabel;

namespace plovar {

// Texts of the home cards. Values from the pod are shown as plain text, or
// escaped where they stand in rich text beside a bold label.

// A wrapped, left-aligned text the patient can select and copy.
QLabel *selectableText(const QString &text, int pixelSize, QFont::Weight weight, QWidget *parent,
                       const QString &objectName = {});

// "<b>label</b>value" on one line (wrapping when narrow); the value escaped.
QLabel *labelValue(const QString &label, const QString &value, int pixelSize, QWidget *parent,
                   const QString &objectName = {}, bool boldLabel = true);

// The rich text of a bold label followed by an escaped value.
QString labelValueHtml(const QString &label, const QString &value, bool boldLabel = true);

// A picture drawn as a circle, with an optional camera mark at its bottom right.
class CirclePicture : public QWidget {
    Q_OBJECT
public:
    CirclePicture(int radius, QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }
    void setRadius(int radius);
    int radius() const { return m_radius; }
    void setCameraMark(bool shown);

    QSize sizeHint() const override { return {2 * m_radius, 2 * m_radius}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    int m_radius;
    bool m_camera = false;
};

// A circle picture of an app image (SVG or PNG resource).
CirclePicture *circlePicture(const QString &resource, int radius, QWidget *parent);

} // namespace plovar
