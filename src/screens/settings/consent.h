#pragma once

#include "shell/signed_in.h"

#include <QByteArray>
#include <QPointer>

#include <QWidget>
#include <exception>

class QBuffer;
class QPdfDocument;
class QPdfView;
class QStackedWidget;
class QToolButton;

namespace plovar {

// The "Consent" tab: how to reach the clinic to learn more about the project
// or to opt out of it, and the patient's signed consent document, read from
// the pod and opened with the security key in force. The document is shown
// from memory; nothing of it is written to disk. When it cannot be read or
// opened the page says "No Consent Form on Record" (why is logged only).
class Consent : public QWidget {
    Q_OBJECT
public:
    Consent(AuthDataPtr authData, QString webId, SecureKeyHolder secureKeyObject,
            QWidget *parent = nullptr);
    ~Consent() override;

    enum class State { Loading, Failed, Shown };
    State state() const { return m_state; }
    // The document once shown (null before).
    QPdfDocument *document() const { return m_document; }
    QPdfView *viewer() const { return m_viewer; }
    // Present when the platform has a printer.
    QToolButton *printButton() const { return m_print; }

    static constexpr const char *noConsentText = "No Consent Form on Record";

signals:
    void loaded(); // the load ended, shown or failed

public slots:
    void print();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeContact();
    QWidget *makeFailure();
    void loadPdf();
    void show(const QByteArray &pdf);
    void showFailure();
    void showReadFailure(const std::exception_ptr &failure);
    void fitToWindow();

    AuthDataPtr m_authData;
    QString m_webId;
    SecureKeyHolder m_holder;
    State m_state = State::Loading;
    QWidget *m_area;
    QStackedWidget *m_stack;
    QWidget *m_failure = nullptr;
    QPointer<QWidget> m_readFailure; // the read error card of a failed read
    QWidget *m_shown = nullptr;
    QPdfView *m_viewer = nullptr;
    QToolButton *m_print = nullptr;
    QPdfDocument *m_document = nullptr;
    QBuffer *m_buffer = nullptr;
    QByteArray m_bytes;
};

} // namespace plovar
