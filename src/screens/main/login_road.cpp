#include "screens/main/login_road.h"

#include "constants/app_texts.h"
#include "screens/main/key_change_recovery.h"
#include "screens/main/logout.h"
#include "shell/road_reads.h"
#include "shell/secure_storage.h"
#include "utils/shell_log.h"

#include <models/common/activity_log.h>
#include <models/common/first_run_journal.h>
#include <models/common/key_store.h>
#include <models/common/pod_layout.h>
#include <models/common/rest_api.h>
#include <models/common/structure_check.h>
#include <models/providers/app_state.h>
#include <solid_oidc/issuer_lookup.h>
#include <solid_oidc/solid_oidc.h>

#include <QPixmapCache>

#include <memory>

namespace plovar {

namespace {

// Thrown between steps once the road is cancelled or replaced; never shown.
struct RoadLeft {};

// What one road has found so far.
struct Found {
    AuthDataPtr authData;
    QString webId;
    bool complete = false;
    QString storedKey;
    SecureKeyHolder holder;
    bool remember = false;
    // Read on the way, for the home page.
    QString profileFor; // the WebID whose profile profileDocument is
    QString profileDocument;
    std::optional<models::ContainerList> updateFiles;
    QHash<QString, models::HttpReply> files; // the structure check's reads of keptFilePaths()
    KeyChangeSettlement keyChange;
};

Move moveFor(const Found &found) {
    MainScreenArgs args;
    args.authData = found.authData;
    args.webId = found.webId;
    args.secureKeyObject = found.holder;
    if (!found.complete) {
        args.page = QStringLiteral("initialSetup");
        args.plainKey = found.storedKey;
        return {Move::Kind::ReplaceTop, Move::Screen::Main, args};
    }
    if (found.storedKey.isEmpty() || found.keyChange.keyInputFirst) {
        args.page = QStringLiteral("setting");
        args.keyValid = false;
        args.rememberKey = found.remember;
        // A stored key that did not open the pod: the key input says so.
        args.keyAttemptFailed = found.keyChange.storedKeyRefused;
        return {Move::Kind::ReplaceTop, Move::Screen::Main, args};
    }
    args.page = QStringLiteral("home");
    args.plainKey = found.storedKey;
    keepRoadReads({found.webId,
                   found.profileFor == found.webId ? found.profileDocument : QString(),
                   found.updateFiles, found.files});
    return {Move::Kind::ResetAll, Move::Screen::Main, args};
}

// Lists the update files into the app state and writes the "login" entry.
// The structure check's probe of the updates folder gave its listing, when it
// could be read; the folder is read again only when it could not.
QFuture<void> openCompletePod(const std::shared_ptr<Found> &found) {
    QPixmapCache::clear();
    const AuthDataPtr authData = found->authData;
    const QString webId = found->webId;
    const QString updates = models::layout::podUrl(webId, models::layout::updatesFolderPath());
    QFuture<models::ContainerList> listing =
        found->updateFiles ? QtFuture::makeReadyFuture(*found->updateFiles)
                           : models::getContainerList(*authData, updates);
    return listing
        .then([authData, webId, found](const models::ContainerList &list) {
            found->updateFiles = list;
            models::AppState::instance().setUpdateFiles(list);
            const models::ActivityLogLine entry = models::buildActivityLogLine(
                QStringLiteral("LoginScreen"), QStringLiteral("loginButton"),
                userActivityList().last());
            return models::addActivityLogLine(webId, *authData, entry.line, entry.timeStamp)
                .then([](const QString &answer) {
                    if (answer != QLatin1String(models::word::ok))
                        qCDebug(lcShell) << "Failed to write activity log!";
                })
                .onFailed([] { qCDebug(lcShell) << "Failed to write activity log!"; });
        })
        .unwrap();
}

} // namespace

LoginRoad::LoginRoad(ShellServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services)) {}

LoginRoad::~LoginRoad() {
    // The login screen that owns the road is being destroyed: the waiting
    // login ends here and tells nobody.
    m_cancelled = true;
    blockSignals(true);
    if (m_canceller)
        m_canceller->cancel();
}

QString LoginRoad::failureText(const QString &reason) {
    return QStringLiteral("Something went wrong with the login! Please try again in a "
                          "moment.\n\nError: ") +
           reason;
}

void LoginRoad::cancel() {
    m_cancelled = true;
    m_running = false;
    if (m_canceller)
        m_canceller->cancel();
}

void LoginRoad::fail(int run, const QString &reason) {
    if (m_cancelled || run != m_run)
        return;
    m_running = false;
    qCWarning(lcShell) << "login failed:" << reason;
    emit failed(failureText(reason));
}

void LoginRoad::start(const QString &serverText) {
    if (m_running)
        cancel();
    m_cancelled = false;
    m_running = true;
    m_notice.clear();
    const int run = ++m_run;
    if (m_canceller)
        m_canceller->deleteLater();
    m_canceller = new solid_oidc::LoginCanceller(this);

    // Every step first makes sure that this road is still the one wanted.
    const auto stillWanted = [this, run] {
        if (m_cancelled || run != m_run)
            throw RoadLeft{};
    };
    auto found = std::make_shared<Found>();
    solid_oidc::LoginOptions options;
    options.launcher = m_services.launcher.get();
    options.clock = m_services.clock.get();
    options.canceller = m_canceller;
    // The login's key pair takes a moment to make: it is made while the
    // issuer is looked up and the login's first requests run.
    options.keyPair = solid_oidc::genRsaKeyPair();

    solid_oidc::lookUpIssuer(serverText)
        .then(this,
              [stillWanted, options, serverText, found](const solid_oidc::IssuerLookup &lookup) {
                  stillWanted();
                  const QString &issuer = lookup.issuer;
                  // The profile serves the home page only when it is the login's WebID's.
                  if (!lookup.profileDocument.isEmpty())
                      found->profileFor = serverText.trimmed();
                  found->profileDocument = lookup.profileDocument;
                  if (issuer.isEmpty())
                      throw solid_oidc::LoginError(
                          QStringLiteral("No Solid server was found for \"%1\".")
                              .arg(serverText.trimmed()));
                  qCDebug(lcShell) << "login at" << issuer;
                  return solid_oidc::authenticate(QUrl(issuer), solid_oidc::defaultScopes(),
                                                  options);
              })
        .unwrap()
        .then(this,
              [stillWanted, found](const solid_oidc::AuthData &authData) {
                  stillWanted();
                  found->authData = std::make_shared<const solid_oidc::AuthData>(authData);
                  found->webId = models::webIdFromAccessToken(authData.accessToken);
                  return enterAccount(found->webId);
              })
        .unwrap()
        .then(this,
              [stillWanted, found] {
                  stillWanted();
                  return models::initialStructureTest(*found->authData, keptFilePaths());
              })
        .unwrap()
        .then(this,
              [stillWanted, found](const models::StructureCheck &check) {
                  stillWanted();
                  // A setup left unfinished on this device may have left a file
                  // cut: the setup page repairs it.
                  found->complete = check.allExist && !models::hasFirstRunJournal(found->webId);
                  found->updateFiles = check.updateFiles;
                  found->files = check.keptReads;
                  // The key check takes enc-keys.ttl and ind-keys.ttl from the
                  // probes; it reads only the consent document itself.
                  return settleKeyChangeAtLogin(secureStorage(), found->authData, found->webId,
                                                found->complete, answeringFrom(check.keptReads));
              })
        .unwrap()
        .then(this,
              [stillWanted, found](const KeyChangeSettlement &keyChange) {
                  stillWanted();
                  found->keyChange = keyChange;
                  // A key change finished now has written the files the probes read.
                  if (keyChange.podWritten)
                      found->files.clear();
                  return models::getLocalStorageSecureKey(secureStorage(), found->webId);
              })
        .unwrap()
        .then(this,
              [stillWanted, found](const QString &storedKey) {
                  stillWanted();
                  found->storedKey = storedKey;
                  found->holder = std::make_shared<SecureKey>();
                  return models::getEncKeyCheckbox(secureStorage(), found->webId);
              })
        .unwrap()
        .then(this,
              [stillWanted, found](bool remember) {
                  stillWanted();
                  found->remember = remember;
                  if (!found->complete)
                      return QtFuture::makeReadyFuture();
                  return openCompletePod(found);
              })
        .unwrap()
        .then(this,
              [this, stillWanted, found] {
                  stillWanted();
                  m_running = false;
                  m_notice = found->keyChange.notice;
                  emit finished(moveFor(*found));
              })
        .onFailed(this,
                  [this, run](const RoadLeft &) {
                      if (run == m_run)
                          m_running = false;
                  })
        .onFailed(this,
                  [this, run](const std::exception &error) {
                      fail(run, QString::fromUtf8(error.what()));
                  })
        .onFailed(this, [this, run] { fail(run, QStringLiteral("Unknown error.")); });
}

} // namespace plovar
