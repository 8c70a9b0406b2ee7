// Pictures of screens for people to look at: written as PNG files into a
// folder of the build tree, each checked not to be blank.
#pragma once

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTest>
#include <QWidget>

namespace plovar::test {

// Enough colours, and enough that is not the white background.
inline void verifyNotBlank(const QImage &image) {
    QSet<QRgb> colours;
    qsizetype notWhite = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QRgb pixel = image.pixel(x, y);
            colours.insert(pixel);
            if (qGray(pixel) < 240)
                ++notWhite;
        }
    }
    const qsizetype sampled = qsizetype(image.width() / 2) * (image.height() / 2);
    QVERIFY2(colours.size() > 30, qPrintable(QString::number(colours.size())));
    QVERIFY2(notWhite * 20 > sampled, qPrintable(QString::number(notWhite)));
}

inline void saveScreenshot(const QImage &image, const QString &folder, const QString &name) {
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    QVERIFY(image.save(path));
    qInfo("wrote %s", qPrintable(path));
}

// The window with a dialog drawn where it stands over it (a dialog drawn
// inside the window is in the window's own picture).
inline QImage withDialog(QWidget &window, QDialog *dialog) {
    QImage image = window.grab().toImage();
    if (dialog && dialog->isWindow()) {
        QPainter painter(&image);
        const QPoint at = dialog->mapToGlobal(QPoint()) - window.mapToGlobal(QPoint());
        painter.drawPixmap(at, dialog->grab());
    }
    return image;
}

} // namespace plovar::test
