/*
 * Builds the consent page: a contact box on top and, below it, a stack that shows a loading
 * screen, the PDF, a notice that there is no form, or a read error card with a retry. The
 * constructor lays this out and then starts the load, whose answer picks the page of the stack,
 * sets m_state and emits loaded(). A missing document and one that does not open end at the
 * notice; other read failures end at the card, unless leadToLoginAgain() takes them over. Printing
 * renders the same in-memory document that the viewer shows.
 */
#include "screens/settings/consent.h"

#include "constants/app_texts.h"
#include "shell/secure_storage.h"
#include "shell/shell_services.h"
#include "utils/icons.h"
#include "utils/read_failure.h"
#include "utils/responsive.h"
#include "utils/shell_log.h"
#include "widgets/address_link.h"
#include "widgets/data_unavailable_icon.h"
#include "widgets/err_card.h"
#include "widgets/loading_screen.h"
#include "widgets/plain_label.h"
#include "widgets/shared_controls.h"

#include <models/common/consent_document.h>
#include <models/common/lasting_context.h>
#include <plovar/settings.h>

#include <QBuffer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace plovar {

namespace {

QLabel *blackLine(const QString &text, QWidget *parent, const QString &name = {}) {
    return plainLabel(text, 16, QFont::Normal, Qt::black, parent, name,
                      Qt::AlignLeft | Qt::AlignVCenter);
}

// The page layouts the document prints on: A4 with 2 cm margins, or US
// Letter with 1-inch margins when the printer uses Letter paper.
QPageLayout printLayout(const QPageLayout &printer) {
    // The printer's orientation is kept, but every paper other than Letter, such as Legal or A3,
    // becomes A4. Letter at 8.5 x 11 inches leaves 6.5 x 9 inches to print on; A4 at 210 x 297 mm
    // leaves 170 x 257 mm.
    if (printer.pageSize().id() == QPageSize::Letter)
        return QPageLayout(QPageSize(QPageSize::Letter), printer.orientation(),
                           QMarginsF(1, 1, 1, 1), QPageLayout::Inch);
    return QPageLayout(QPageSize(QPageSize::A4), printer.orientation(), QMarginsF(20, 20, 20, 20),
                       QPageLayout::Millimeter);
}

} // namespace

// m_stack is created inside m_area, so m_area has to stay declared before it in the class. An
// absent key holder is replaced with an empty one, because loadPdf() dereferences m_holder without
// a check.
Consent::Consent(AuthDataPtr authData, QString webId, SecureKeyHolder secureKeyObject,
                 QWidget *parent)
    : QWidget(parent)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_holder(secureKeyObject ? std::move(secureKeyObject) : std::make_shared<SecureKey>())
    , m_area(new QWidget(this))
    , m_stack(new QStackedWidget(m_area)) {
    setObjectName(QStringLiteral("consent"));
    if (m_authData)
        shellServices().writeLogData(m_webId, *m_authData, QStringLiteral("Privacy"),
                                     QStringLiteral("Consent"), userActivityList().at(0));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(0);
    column->addWidget(plainLabel(QStringLiteral("Consent"), 25, QFont::Bold, Qt::black, this,
                                 QStringLiteral("consentTitle"), Qt::AlignLeft | Qt::AlignVCenter));
    column->addSpacing(12);
    auto *contactRow = new QHBoxLayout;
    contactRow->setContentsMargins(20, 0, 20, 0);
    contactRow->addWidget(makeContact());
    column->addLayout(contactRow);
    column->addSpacing(16);

    m_area->setObjectName(QStringLiteral("consentDocumentArea"));
    auto *areaLayout = new QVBoxLayout(m_area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->addWidget(m_stack);
    // The loading screen has to stay the first page of the stack: a retry returns to it by index
    // 0.
    m_stack->addWidget(loadingScreen(m_stack));
    m_area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *areaRow = new QHBoxLayout;
    areaRow->setContentsMargins(10, 0, 10, 0);
    areaRow->addStretch(1);
    areaRow->addWidget(m_area, 100);
    areaRow->addStretch(1);
    column->addLayout(areaRow);
    column->addStretch(1);
    fitToWindow();

    // This comes last because without a login the load ends at once: it needs the finished stack,
    // and it emits loaded() before a caller can connect. Such a caller reads the result from
    // state().
    loadPdf();
}

Consent::~Consent() {
    // The viewer lets go of the document before it goes.
    if (m_viewer)
        m_viewer->setDocument(nullptr);
}

QWidget *Consent::makeContact() {
    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("consentContact"));
    // The selector names this one frame. A plain QFrame rule would also draw the border around the
    // labels inside, since QLabel is a QFrame.
    box->setStyleSheet(QStringLiteral(
        "QFrame#consentContact { border: 1px solid #BDBDBD; border-radius: 12px; }"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(10, 12, 10, 12);
    layout->setSpacing(0);

    const QString clinic = QString::fromUtf8(settings::clinicShortName);
    layout->addWidget(plainLabel(QStringLiteral("Please call %1 for more information about the "
                                                "project, or if you would like to opt out of it.")
                                     .arg(clinic),
                                 16, QFont::Bold, Qt::black, box, QStringLiteral("consentCall"),
                                 Qt::AlignLeft | Qt::AlignVCenter));
    layout->addSpacing(10);

    auto *phone = new QHBoxLayout;
    phone->setSpacing(0);
    phone->addWidget(blackLine(QStringLiteral("Phone: "), box));
    phone->addSpacing(4);
    phone->addWidget(new CallIconWidget(box));
    phone->addSpacing(4);
    phone->addWidget(blackLine(QString::fromUtf8(settings::clinicPhoneNumber), box,
                               QStringLiteral("consentPhone")),
                     1);
    layout->addLayout(phone);
    layout->addSpacing(10);

    auto *address = new QHBoxLayout;
    address->setSpacing(0);
    address->addWidget(blackLine(QStringLiteral("Address: "), box));
    QLabel *link = addressLink(QString::fromUtf8(settings::mainClinicStreetAddress), box, m_webId,
                               m_authData, QStringLiteral("Consent"));
    link->setObjectName(QStringLiteral("consentAddress"));
    address->addWidget(link, 1);
    layout->addLayout(address);
    layout->addSpacing(10);

    layout->addWidget(blackLine(QStringLiteral("Ethics protocol #: ") +
                                    QString::fromUtf8(settings::ethicsProtocolId),
                                box, QStringLiteral("consentProtocol")));
    return box;
}

QWidget *Consent::makeFailure() {
    auto *failure = new QWidget(m_stack);
    failure->setObjectName(QStringLiteral("noConsentForm"));
    auto *layout = new QVBoxLayout(failure);
    layout->addStretch(1);
    layout->addWidget(warningNotice(QLatin1String(noConsentText), failure), 0, Qt::AlignCenter);
    layout->addStretch(1);
    return failure;
}

// Starts the read and returns; the answer goes to show() or, by the kind of failure, to
// showFailure() or showReadFailure(). The retry of the read error card calls it again.
void Consent::loadPdf() {
    if (!m_authData) {
        showFailure();
        return;
    }
    // The tab may be left before the pod answers: the load answers through a
    // lasting context, and only while the page is there.
    QObject *context = models::lastingContext();
    QPointer<Consent> self(this);
    models::loadConsentDocument(secureStorage(), *m_authData, m_webId, *m_holder)
        .then(context,
              [self](const QByteArray &pdf) {
                  if (self)
                      self->show(pdf);
              })
        .onFailed(context, [self] {
            // Qt calls this handler while the exception is being handled, so it can be taken here.
            // It is kept because it is thrown again below to find its type and then handed on.
            const std::exception_ptr failure = std::current_exception();
            if (!self)
                return;
            try {
                std::rethrow_exception(failure);
            } catch (const models::KeyError &error) {
                // Stored, but no document opens from it.
                qCWarning(lcShell) << "no consent document:" << error.what();
                self->showFailure();
                return;
            } catch (...) {
            }
            // Exceptions other than KeyError fall through to here. A document that is not there
            // gets the plain notice; what remains gets the card with a retry.
            if (isNotFound(failure)) {
                self->showFailure();
                return;
            }
            self->showReadFailure(failure);
        });
}

// Shows the reason and a retry. When leadToLoginAgain() takes the failure over, the loading screen
// stays, m_state is left as it is and loaded() is not emitted.
void Consent::showReadFailure(const std::exception_ptr &failure) {
    if (leadToLoginAgain(this, failure, m_authData, m_webId))
        return;
    const QString reason = failureReason(failure);
    qCWarning(lcShell) << "the consent document could not be read:" << reason;
    // The card of an earlier failure goes first, so that repeated retries leave at most one in the
    // stack. On the first failure the pointer is null and the delete does nothing.
    delete m_readFailure;
    m_readFailure = readErrorPage(ReadErrorCard::defaultTitle(), reason, [this] {
        // Queued, so that the card's click handling has returned before the load starts: a load
        // that fails again deletes this very card.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_stack->setCurrentIndex(0);
                m_state = State::Loading;
                loadPdf();
            },
            Qt::QueuedConnection);
    });
    m_stack->addWidget(m_readFailure);
    m_stack->setCurrentWidget(m_readFailure);
    m_state = State::Failed;
    emit loaded();
}

void Consent::show(const QByteArray &pdf) {
    m_bytes = pdf;
    // The buffer reads m_bytes in place, and the document reads from the buffer when pages are
    // rendered. Both must stay, and m_bytes must not change, while the document is in use.
    m_buffer = new QBuffer(&m_bytes, this);
    m_buffer->open(QIODevice::ReadOnly);
    m_document = new QPdfDocument(this);
    m_document->load(m_buffer);
    // All the bytes are in memory, so the status is settled when load() returns. A PDF without
    // pages counts as unreadable too.
    if (m_document->status() != QPdfDocument::Status::Ready || m_document->pageCount() == 0) {
        qCWarning(lcShell) << "the consent document is not a readable PDF:"
                           << int(m_document->error());
        showFailure();
        return;
    }

    m_shown = new QWidget(m_stack);
    m_shown->setObjectName(QStringLiteral("consentDocument"));
    auto *layout = new QVBoxLayout(m_shown);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) {
        m_print = new QToolButton(m_shown);
        m_print->setObjectName(QStringLiteral("printButton"));
        m_print->setText(QStringLiteral("Print"));
        m_print->setToolTip(QStringLiteral("Print the consent form"));
        m_print->setCursor(Qt::PointingHandCursor);
        connect(m_print, &QToolButton::clicked, this, &Consent::print);
        layout->addWidget(m_print, 0, Qt::AlignRight);
    }
    m_viewer = new QPdfView(m_shown);
    m_viewer->setObjectName(QStringLiteral("consentViewer"));
    m_viewer->setPageMode(QPdfView::PageMode::MultiPage);
    m_viewer->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_viewer->setDocument(m_document);
    layout->addWidget(m_viewer, 1);
    m_stack->addWidget(m_shown);
    m_stack->setCurrentWidget(m_shown);
    m_state = State::Shown;
    emit loaded();
}

void Consent::showFailure() {
    if (!m_failure) {
        m_failure = makeFailure();
        m_stack->addWidget(m_failure);
    }
    m_stack->setCurrentWidget(m_failure);
    m_state = State::Failed;
    emit loaded();
}

void Consent::print() {
    if (!m_document)
        return;
    auto *printer = new QPrinter(QPrinter::HighResolution);
    printer->setPageLayout(printLayout(printer->pageLayout()));
    printer->setDocName(QStringLiteral("Consent form"));
    auto *dialog = new QPrintDialog(printer, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this, printer](int result) {
        // The dialog runs after print() has returned, so the printer lives on the heap until here,
        // where every way out frees it. It is declared before the painter, which is therefore
        // destroyed first.
        std::unique_ptr<QPrinter> owned(printer);
        if (result != QDialog::Accepted || !m_document)
            return;
        // Set a second time because the dialog may have changed the paper or the margins. The
        // orientation chosen there is kept.
        printer->setPageLayout(printLayout(printer->pageLayout()));
        QPainter painter;
        if (!painter.begin(printer)) {
            qCWarning(lcShell) << "the printer did not start";
            return;
        }
        // The area inside the margins, in device pixels: Letter at 600 dpi gives 3900 x 5400.
        const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
        for (int index = 0; index < m_document->pageCount(); ++index) {
            // begin() has already started the first page, so a break before it would put out an
            // empty sheet.
            if (index > 0)
                printer->newPage();
            // The page is scaled as large as fits without distortion. An A4 page of 595 x 842
            // points in 3900 x 5400 pixels is limited by its height and becomes 3816 x 5400.
            const QSizeF points = m_document->pagePointSize(index);
            const QSize size = points.scaled(page.size(), Qt::KeepAspectRatio).toSize();
            // The painter's origin lies inside the margins, so (0, 0) does not touch the paper's
            // edge.
            painter.drawImage(QRect(QPoint(0, 0), size), m_document->render(index, size));
        }
        painter.end();
    });
    dialog->open();
}

// The area may take up to 95% of the width and takes exactly 65% of the height: 1000 x 800 gives
// 950 and 520. It runs again on each resize and show, since the sizes may differ from those the
// constructor saw.
void Consent::fitToWindow() {
    m_area->setMaximumWidth(int(0.95 * screenWidth(this)));
    m_area->setFixedHeight(int(0.65 * screenHeight(this)));
}

void Consent::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitToWindow();
}

void Consent::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    fitToWindow();
}

} // namespace plovar
