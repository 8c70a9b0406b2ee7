#pragma once

#include <QString>
#include <QWidget>

#include <exception>

class QLabel;
class QLineEdit;

namespace plovar {

// What the two key pages (the key input and the key change) share.

// What a key page says when its check of a key against the pod could not be
// made (a read failed or timed out), with the reason in words.
QString keyCheckFailedText(const std::exception_ptr &failure);

// Makes a label's text selectable by mouse and keyboard; answers the label.
QLabel *selectable(QLabel *label);

// A heading of the size over the patient's WebID as selectable text.
QWidget *webIdBlock(const QString &heading, int headingSize, const QString &webId, QWidget *parent);

// A full-width key field with the hint: what is typed is hidden behind "•"
// and the eye button (named objectName + "Toggle") shows it.
QLineEdit *keyInputField(const QString &objectName, const QString &hint, QWidget *parent);

// The foot of the key pages: the app's version text at the right edge below
// the desktop width (the side menu shows it from there on), then a gap of
// 0.12 of the window's height. It follows the window's size.
class PageFoot : public QWidget {
    Q_OBJECT
public:
    explicit PageFoot(QWidget *parent = nullptr);

    QLabel *version() const { return m_version; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fitToWindow();

    QLabel *m_version;
};

} // namespace plovar
