/*
 * Builds the profile card with picture, name, patient ID and updates bell, and runs the picture's
 * read and upload. The constructor starts the read; uploadChosenFile shows a chosen picture first
 * and sends it afterwards, and a failed upload either restores the earlier picture or goes through
 * readPictureAgain. These steps share m_avatar, m_version and m_uploading; the last lets one
 * upload run at a time and keeps the first read from changing the version meanwhile. Answers
 * arrive later, so each continuation checks that the card still exists before it touches a member.
 */
#include "home/avatar_name_widget.h"

#include "constants/colours.h"

#include "home/home_text.h"
#include "home/patient_avatar.h"
#include "utils/icons.h"
#include "utils/responsive.h"
#include "utils/save_failure.h"
#include "utils/text_helpers.h"
#include "utils/update_file_dialog.h"
#include "widgets/alert_dialog.h"
#include "widgets/loading_screen.h"
#include "widgets/snack_bar.h"

#include <models/common/update_files.h>
#include <models/providers/app_state.h>

#include <QFileDialog>
#include <QHBoxLayout>
#include <models/common/lasting_context.h>
#include <models/common/pod_error.h>

#include <QPointer>

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace plovar {

namespace {

const QString defaultAvatar = QStringLiteral(":/assets/images/default_avatar.png");

// The placeholder while the picture is read: a rounded box with a progress ring.
QWidget *loadingAvatar(int height, int width, QWidget *parent) {
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("loadingAvatar"));
    box->setFixedSize(width, height);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(
        QStringLiteral("#loadingAvatar { background: #EEEEEE; border-radius: 10px; }"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *ring = new ProgressRing(QColor(0xBE, 0x83, 0x0E), 3, box);
    ring->setFixedSize(28, 28);
    layout->addWidget(ring, 0, Qt::AlignCenter);
    return box;
}

// A picture that starts the upload when tapped.
class TappablePicture : public CirclePicture {
public:
    TappablePicture(int radius, std::function<void()> onTap, QWidget *parent)
        : CirclePicture(radius, parent)
        , m_onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Tap to choose a new picture"));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // Only a left button release inside the picture counts, so sliding off before letting go
        // cancels the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

UpdatesBell::UpdatesBell(QWidget *parent)
    : QToolButton(parent) {
    setObjectName(QStringLiteral("updatesBell"));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setIcon(tintedIcon(QStringLiteral("notifications"), QColor(0x42, 0x42, 0x42)));
    setIconSize(QSize(28, 28));
    setFixedSize(46, 46);
    setToolTip(QStringLiteral("Updates from the clinic"));
}

void UpdatesBell::setBadge(std::optional<int> count) {
    m_badge = count;
    update();
}

void UpdatesBell::paintEvent(QPaintEvent *event) {
    QToolButton::paintEvent(event);
    // A count of 0 is still drawn; only an empty optional leaves the bell bare.
    if (!m_badge)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString text = QString::number(*m_badge);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    // The badge is 18 pixels high and at least as wide. A text 7 pixels wide needs 15 and gets 18,
    // which the corner radius of 9 makes a circle; a text 21 pixels wide gets 29, a pill. The
    // right edge stays one pixel inside the button, so a longer number grows to the left.
    const qreal diameter = qMax<qreal>(18, painter.fontMetrics().horizontalAdvance(text) + 8);
    const QRectF badge(width() - diameter - 1, 1, diameter, 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour(argb::badgeRed));
    painter.drawRoundedRect(badge, 9, 9);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, text);
}

AvatarNameWidget::AvatarNameWidget(AuthDataPtr authData, QString webId,
                                   SecureKeyHolder secureKeyObject, QWidget *parent)
    : QWidget(parent)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_secureKeyObject(std::move(secureKeyObject)) {
    setObjectName(QStringLiteral("avatarNameWidget"));
    const models::OrderedMap<QString> &profile = models::AppState::instance().profData();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 16, 12, 4);
    column->setSpacing(8);
    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    first->addStretch(1);
    m_placeholder = loadingAvatar(60, 60, this);
    first->addWidget(m_placeholder, 0, Qt::AlignVCenter);
    m_picture = new TappablePicture(
        29, [this] { chooseImage(); }, this);
    m_picture->setObjectName(QStringLiteral("avatarPicture"));
    m_picture->setCameraMark(true);
    // Stays hidden until showPicture swaps it with the placeholder.
    m_picture->hide();
    first->addWidget(m_picture, 0, Qt::AlignVCenter);

    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("profileName"));
    // Plain text keeps any markup in the profile's name from being rendered.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setText(modifyName(profile.value(QStringLiteral("name"))));
    m_name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    first->addWidget(m_name, 0, Qt::AlignVCenter);

    const models::AppState &state = models::AppState::instance();
    // No bell is made without authentication data, with a logoutUrl of "none", or while the update
    // files are not listed, so bell() can return null.
    if (m_authData && m_authData->logoutUrl != QLatin1String("none") && state.updateFilesListed()) {
        m_bell = new UpdatesBell(this);
        const models::ContainerList &listing = state.updateFiles();
        // Folders alone are enough for a badge, which then reads 0. The badge also decides whether
        // a click opens the dialog.
        const bool anything = !listing.folders.isEmpty() || !listing.files.isEmpty();
        // The update files as the updates tab lists them (not the folder's
        // other files).
        if (anything)
            m_bell->setBadge(int(models::updateFileEntries(listing.files).size()));
        connect(m_bell, &QToolButton::clicked, this, [this] {
            if (m_bell->badge())
                updateFileDialog(this, m_authData, m_webId, m_secureKeyObject);
        });
        first->addWidget(m_bell, 0, Qt::AlignVCenter);
    }
    first->addStretch(1);
    column->addLayout(first);

    QLabel *patientId =
        labelValue(QStringLiteral("Patient ID: "), profile.value(QStringLiteral("patientID")), 16,
                   this, QStringLiteral("patientId"));
    patientId->setAlignment(Qt::AlignCenter);
    column->addWidget(patientId);

    // The QPointer is captured beside this because the answer may come after the card is
    // destroyed, which the raw pointer could not show.
    loadPatientAvatar(m_webId, m_authData)
        .then(models::lastingContext(),
              [this, self = QPointer<QObject>(this)](const AvatarLoad &load) {
                  if (!self)
                      return;
                  // A picture chosen before the read answered is already in m_avatar, and the
                  // older one from the pod must not replace it.
                  if (load.picture && m_avatar.isNull())
                      m_avatar = load.picture->image;
                  // A running upload settles the version when it ends, so this read leaves it
                  // alone until then.
                  if (!m_uploading)
                      m_version = load.version;
                  m_loaded = true;
                  showPicture();
              });
    // Needs the placeholder, the picture and the name label, so it can run only after they are
    // built.
    fitToWindow(m_windowWidth);
}

QImage AvatarNameWidget::shownImage() const {
    return m_picture->image();
}

// Sizes are fractions of the window width, cut to whole pixels. If a width of 414 does not count
// as desktop, the placeholder is 62 wide, the picture's radius is 28 and the name's font is 20
// pixels; that font never falls below 12.
void AvatarNameWidget::fitToWindow(double windowWidth) {
    m_windowWidth = windowWidth;
    const bool desktop = Responsive::isDesktop(windowWidth);
    const int placeholder = int(windowWidth * (desktop ? 0.05 : 0.15));
    m_placeholder->setFixedSize(placeholder, placeholder);
    m_picture->setRadius(int(windowWidth * (desktop ? 0.03 : 0.07)));
    QFont font = m_name->font();
    font.setPixelSize(qMax(12, int(windowWidth * (desktop ? 0.02 : 0.05))));
    font.setBold(true);
    m_name->setFont(font);
}

// The default picture goes to the picture widget only. m_avatar stays null, which
// showsDefaultPicture relies on.
void AvatarNameWidget::showPicture() {
    m_placeholder->hide();
    m_picture->setImage(m_avatar.isNull() ? QImage(defaultAvatar) : m_avatar);
    m_picture->show();
}

void AvatarNameWidget::chooseImage() {
    auto *chooser =
        new QFileDialog(window(), QStringLiteral("Choose a picture"), QString(),
                        QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"));
    chooser->setObjectName(QStringLiteral("avatarChooser"));
    chooser->setFileMode(QFileDialog::ExistingFile);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    connect(chooser, &QFileDialog::fileSelected, this, &AvatarNameWidget::uploadChosenFile);
    // open() returns at once, so the choice arrives through the signal, and the chooser deletes
    // itself when closed.
    chooser->open();
}

void AvatarNameWidget::uploadChosenFile(const QString &path) {
    if (path.isEmpty() || m_uploading)
        return;
    QByteArray png;
    try {
        // The file is converted before any state changes, so a refused one leaves the shown
        // picture and the version as they were.
        png = avatarPngFromFile(path);
    } catch (const AvatarError &error) {
        const QString message = QString::fromUtf8(error.what());
        showAlertDialog(this, QStringLiteral("ERROR!"), message, true);
        emit uploadFinished(false, message);
        return;
    }
    // Kept for the failure handlers; a null image here brings the default picture back.
    const QImage previous = m_avatar;
    m_avatar = QImage::fromData(png, "PNG");
    m_loaded = true;
    showPicture();
    // Set before the upload starts and cleared only when its outcome is settled, so a second
    // choice is refused in between.
    m_uploading = true;
    uploadPatientAvatar(m_webId, m_authData, png, m_version)
        .then(models::lastingContext(),
              [this, self = QPointer<QObject>(this)] {
                  if (!self)
                      return;
                  m_uploading = false;
                  m_version.reset();
                  showSnackBar(this, QLatin1String(avatarSavedText));
                  emit uploadFinished(true, {});
              })
        .onFailed(models::lastingContext(), [this, previous, self = QPointer<QObject>(this)](
                                                const std::exception &error) {
            if (!self)
                return;
            const QString message = QString::fromUtf8(error.what());
            showAlertDialog(this, QStringLiteral("ERROR!"), message, true);
            // The picture may be stored, was replaced elsewhere, or is a cut
            // copy now: no upload before it is read again.
            if (saveOutcomeUnknown(error) || dynamic_cast<const models::WriteConflict *>(&error) ||
                dynamic_cast<const models::WriteCutShort *>(&error)) {
                // m_uploading is still true on this return. readPictureAgain clears it once the
                // read has answered, so no upload starts on an outdated version.
                readPictureAgain(previous, message);
                return;
            }
            // Not stored: the version it was sent on is stale now.
            m_version.reset();
            m_uploading = false;
            m_avatar = previous;
            showPicture();
            emit uploadFinished(false, message);
        });
}

void AvatarNameWidget::readPictureAgain(const QImage &previous, const QString &message) {
    loadPatientAvatar(m_webId, m_authData)
        .then(models::lastingContext(),
              [this, previous, message, self = QPointer<QObject>(this)](const AvatarLoad &load) {
                  if (!self)
                      return;
                  m_uploading = false;
                  m_version = load.version;
                  // If the read brings no picture, the one from before the upload is shown. The
                  // upload is reported as failed in either case, even if the pod's picture turns
                  // out to be the new one.
                  m_avatar = load.picture ? load.picture->image : previous;
                  showPicture();
                  emit uploadFinished(false, message);
              });
}

} // namespace plovar
