/*
 * Takes a typed address through one press of VIEW and ends it in one of three ways: a dialog with
 * the text, an error dialog, or a card in the page that offers another try. view() checks the
 * address, starts the read and returns; the answer comes later and its status picks the ending.
 * The card calls view() again, so a second try passes the same checks. Each of these endings emits
 * viewShown(), but a failure that leads to a new login does not.
 */
#include "screens/settings/get_resource_url.h"

#include "components/side_menu_drawer.h"
#include "constants/colours.h"
#include "utils/read_failure.h"
#include "utils/shell_log.h"
#include "widgets/action_dialog.h"
#include "widgets/alert_dialog.h"
#include "widgets/err_card.h"
#include "widgets/plain_label.h"

#include <models/common/lasting_context.h>
#include <models/common/pod_error.h>
#include <models/common/shared_resource.h>
#include <solid_oidc/http_util.h>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace plovar {

namespace {

const char *const invalidAddress = "Please enter a valid resource url!";
const char *const permissionDenied = "Your do not have permission to view this file!";
// Goes to the error dialog and also to the card and the ReadError, so a change of wording shows in
// all of them.
const char *const somethingWrong = "Something went wrong! Please try again in a while.";

} // namespace

// Builds the whole form. m_address and m_view have no default in the class, so they must be set
// here before anything can press the button or read the field.
GetResourceUrl::GetResourceUrl(AuthDataPtr authData, QString webId, SecureKeyHolder secureKeyObject,
                               QWidget *parent)
    : QWidget(parent)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_secureKeyObject(std::move(secureKeyObject)) {
    setObjectName(QStringLiteral("getResourceUrl"));
    setAutoFillBackground(true);
    // The automatic fill paints the palette's Window colour, so the page needs both settings to be
    // white. The scrolled content gets the same palette below.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // The members are passed, not the parameters: those were moved from in the initialiser list.
    carrySideMenuDrawer(this, m_authData, m_webId, QStringLiteral("enterOtherResource"), true,
                        m_secureKeyObject);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content grow to the size of the view. Without it the content would keep its own
    // size and the closing stretch would have no room to take.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setAutoFillBackground(true);
    content->setPalette(white);
    auto *column = new QVBoxLayout(content);
    // Kept so that showReadFailure() can put its card into the finished form.
    m_column = column;
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(0);
    column->addWidget(plainLabel(QStringLiteral("View Shared Data"), 25, QFont::Bold, Qt::black,
                                 content, QStringLiteral("sharedDataTitle"),
                                 Qt::AlignLeft | Qt::AlignVCenter));
    column->addSpacing(20);

    m_address = new QLineEdit(content);
    m_address->setObjectName(QStringLiteral("resourceAddress"));
    m_address->setPlaceholderText(QStringLiteral("Enter the URL of the shared data"));
    m_address->setStyleSheet(
        QStringLiteral("QLineEdit { border: none; border-bottom: 1px solid "
                       "#8A8A8A; padding: 8px 2px; font-size: 16px; "
                       "background: white; }"
                       "QLineEdit:focus { border-bottom: 2px solid #BE4E0E; }"));
    column->addWidget(m_address);
    column->addSpacing(30);

    m_view = new QPushButton(QStringLiteral("VIEW"), content);
    m_view->setObjectName(QStringLiteral("viewButton"));
    m_view->setCursor(Qt::PointingHandCursor);
    QFont font = m_view->font();
    font.setPixelSize(15);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    m_view->setFont(font);
    m_view->setStyleSheet(QStringLiteral("QPushButton { background: #BE4E0E; color: white; "
                                         "border: none; border-radius: 10px; "
                                         "padding: 12px 50px; }"
                                         "QPushButton:hover { background: #A8430B; }"
                                         "QPushButton:focus { border: 2px solid #7A3108; }"));
    connect(m_view, &QPushButton::clicked, this, &GetResourceUrl::view);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_view);
    column->addLayout(buttonRow);
    column->addSpacing(10);
    // Must stay the last item: showReadFailure() inserts at count() - 1. With the seven items
    // added here that is index 6, which puts the card after the button row and its spacing and
    // moves the stretch to 7.
    column->addStretch(1);
    // Called once the content has its layout, as QScrollArea asks; from here the scroll area owns
    // the content, which was made without a parent.
    scroll->setWidget(content);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

// Runs for a press and for a retry from the card. The field is read afresh, so a retry takes the
// address as it stands then, not the one that failed.
void GetResourceUrl::view() {
    const QString address = m_address->text();
    // The null test comes first because the login data is dereferenced for the fetch below. Either
    // case ends the press before a request is made.
    if (!m_authData ||
        models::sharedResourceAccess(address, m_webId) == models::SharedAccess::Refused) {
        showErrDialog(QLatin1String(invalidAddress));
        return;
    }
    // The answer may come after the page has gone: it arrives through a
    // lasting context, and only while the page is there.
    delete m_failure;
    QPointer<GetResourceUrl> self(this);
    models::fetchSharedResource(*m_authData, m_webId, address)
        .then(models::lastingContext(),
              [self](const models::SharedResourceText &answer) {
                  if (!self)
                      return;
                  // Only 200 shows the text. A 403 gets its own message, a 503 becomes a ReadError
                  // and takes the path of a read that threw, and the rest, such as 404, gets the
                  // general dialog with no card.
                  if (answer.status == 200)
                      self->displayFileContent(answer.text);
                  else if (answer.status == 403)
                      self->showErrDialog(QLatin1String(permissionDenied));
                  else if (answer.status >= 500)
                      // A server failure may pass: the card offers to read again.
                      self->showReadFailure(std::make_exception_ptr(
                          models::ReadError(QLatin1String(somethingWrong), answer.status)));
                  else
                      self->showErrDialog(QLatin1String(somethingWrong));
              })
        // No answer (or one over the cap) is shown as any other failed read.
        .onFailed(models::lastingContext(), [self] {
            // Without a typed argument this handler takes every exception, also one thrown in the
            // step above. current_exception() has to be called here, while that exception is still
            // being handled.
            if (self)
                self->showReadFailure(std::current_exception());
        });
}

// The login case is settled first: when it is taken, no card is made.
void GetResourceUrl::showReadFailure(const std::exception_ptr &failure) {
    if (leadToLoginAgain(this, failure, m_authData, m_webId))
        return;
    const QString reason = failureReason(failure);
    qCInfo(lcShell).noquote() << "shared resource not read:" << reason;
    // Another answer may have put up a card since view() removed the last one, and the page keeps
    // one at most. Deleting a null pointer does nothing.
    delete m_failure;
    m_failure = new ReadErrorCard(QLatin1String(somethingWrong), reason, [this] {
        // Queued, because view() deletes the card and this call comes from the card itself: a
        // direct call would destroy it while its own code is still running.
        QMetaObject::invokeMethod(this, &GetResourceUrl::view, Qt::QueuedConnection);
    });
    m_failure->setParent(m_column->parentWidget());
    // Below the VIEW button, above the closing stretch.
    m_column->insertWidget(m_column->count() - 1, m_failure);
    // Setting a parent hides a widget, so the card must be shown explicitly, and before the signal
    // tells listeners that the outcome is there.
    m_failure->show();
    emit viewShown();
}

// Ends the presses that get no card: a refused address, a 403, and other statuses below 500 except
// 200.
void GetResourceUrl::showErrDialog(const QString &message) {
    showAlertDialog(this, QStringLiteral("ERROR!"), message, false);
    emit viewShown();
}

void GetResourceUrl::displayFileContent(const QString &text) {
    auto *content = new QPlainTextEdit;
    content->setObjectName(QStringLiteral("fileContent"));
    content->setReadOnly(true);
    // Set as plain text, so markup in the resource appears as its characters and is not rendered.
    content->setPlainText(text);
    // A long text scrolls inside the box and does not stretch the dialog.
    content->setFixedHeight(contentBoxHeight);
    content->setFrameShape(QFrame::NoFrame);
    content->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QLabel *title =
        plainLabel(QStringLiteral("File content"), 20, QFont::Medium, colour(argb::black87),
                   nullptr, QStringLiteral("fileContentTitle"), Qt::AlignLeft | Qt::AlignVCenter);
    auto *dialog = new ActionDialog(title, content, {QStringLiteral("OK")}, true, dialogHost(this));
    dialog->setObjectName(QStringLiteral("fileContentDialog"));
    showActionDialog(this, dialog);
    emit viewShown();
}

} // namespace plovar
