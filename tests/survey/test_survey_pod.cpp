// The survey screens on a real pod: the survey view reads the private file
// with the login's credentials and the public one without, switches variants
// on resize without reading again, and shows an error card when the public
// file cannot be read; the editor writes every changed answer of a file in
// one PATCH, stops with "ERROR!" on a refused write, and treats an answer
// changed elsewhere as a conflict. Screenshots of the view and the editor.
#include "../models_enc/pod_fixture.h"
#include "wait.h"
#include "faulty_network.h"
#include "readable_texts.h"
#include "screenshots.h"
#include "survey_fixture.h"

#include "screens/survey/edit_survey_form.h"
#include "screens/survey/survey_data_screen.h"
#include "screens/survey/survey_view.h"
#include "utils/theme.h"
#include "widgets/alert_dialog.h"
#include "widgets/err_card.h"

#include <models/survey/survey_update.h>
#include <rdf_graph/graph.h>
#include <solid_oidc/http_util.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

using namespace plovar;
using namespace plovar::test;

namespace {

const QString privatePath = QStringLiteral("survey/survey-prv.ttl");
const QString publicPath = QStringLiteral("survey/survey-pub.ttl");

// The private file with its answers in the forms a survey tool may use.
QString privateFile() {
    return QStringLiteral(
               "@prefix : <#>.\n@prefix foaf: <http://xmlns.com/foaf/0.1/>.\n"
               "@prefix xsd: <http://www.w3.org/2001/XMLSchema#>.\n@prefix survey: <%1>.\n"
               ":me a foaf:PersonalProfileDocument;\n    foaf:name \"Ann Example\";\n"
               "    survey:postCode \"0870\";\n    survey:tribeIsland \"\"\"Thursday "
               "Island\"\"\";\n"
               "    survey:numHealthVisits \"2\"^^xsd:integer;\n    survey:isStolen \"No\";\n"
               "    survey:knowTotem \"No\";\n    survey:knowTotem \"Yes\";\n    "
               "survey:surveyCompletion \"Online\".\n")
        .arg(models::ns::surveyPredicates());
}

// The public file written with full IRIs; identity without a language tag.
QString publicFile() {
    return QStringLiteral(
               "<#me> <%1knowsSkinName> \"Yes\";\n    <%1tribe> \"Arrernte\"@en;\n"
               "    <%1identity> \"Aboriginal\";\n    <%1contactFurther> \"false\";\n"
               "    <%1connectHealthRecord> \"true\";\n"
               "    <%1knowsFamilyName> \"No\"^^<http://www.w3.org/2001/XMLSchema#string>;\n"
               "    <%1contactMethod> \"Phone\".\n")
        .arg(models::ns::surveyPredicates());
}

// The access list of the public file: anyone reads it, the owner also writes
// it, unless `ownerWrites` is false.
QString publicAcl(const QString &webId, bool ownerWrites = true) {
    return QStringLiteral("@prefix acl: <http://www.w3.org/ns/auth/acl#>.\n"
                          "@prefix foaf: <http://xmlns.com/foaf/0.1/>.\n"
                          "<#owner> a acl:Authorization; acl:agent <%1>;\n"
                          "    acl:accessTo <./survey-pub.ttl>;\n"
                          "    acl:mode acl:Read, %2acl:Control.\n"
                          "<#public> a acl:Authorization; acl:agentClass foaf:Agent;\n"
                          "    acl:accessTo <./survey-pub.ttl>; acl:mode acl:Read.\n")
        .arg(webId, ownerWrites ? QStringLiteral("acl:Write, ") : QString());
}

// Every object of the answer in the file, as "value", "value@lang" or "value^^type".
QStringList storedValues(const QString &text, const QString &url, const QString &key) {
    rdf::Graph graph;
    graph.parseTurtle(text.toStdString(), url.toStdString());
    QStringList values;
    for (const rdf::Term &term :
         graph.resolvedObjects(rdf::URIRef((url + "#me").toStdString()),
                               rdf::URIRef((models::ns::surveyPredicates() + key).toStdString()))) {
        const rdf::Literal literal = term.toLiteral();
        QString value = QString::fromStdString(std::string(literal.value()));
        if (literal.lang())
            value += '@' + QString::fromStdString(std::string(*literal.lang()));
        else if (literal.datatype() && !literal.datatype()->value().ends_with("#string"))
            value +=
                "^^" +
                QString::fromStdString(std::string(literal.datatype()->value())).section('#', 1);
        values.append(value);
    }
    return values;
}

void pick(QWidget *form, const char *key, const QString &option) {
    auto *box = form->findChild<QComboBox *>(QLatin1String(key));
    QVERIFY2(box, key);
    const int index = box->findText(option);
    QVERIFY2(index >= 0, qPrintable(option));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

} // namespace

class TestSurveyPod : public QObject {
    Q_OBJECT

    FaultyNetwork network;
    PodOwner owner;
    AuthDataPtr auth;
    SecureKeyHolder holder = std::make_shared<SecureKey>();

    QString privateUrl() const { return owner.url(privatePath); }
    QString publicUrl() const { return owner.url(publicPath); }
    QString stored(const QString &path, const char *key) const {
        return storedValues(owner.read(path), owner.url(path), QLatin1String(key)).join(", ");
    }

    MainScreenArgs args(const QString &page) const {
        return {auth, owner.webId(), page, {}, {}, holder, {}};
    }

    // The survey page on top of the window's stack, once it has loaded.
    SurveyDataScreen *openPage(Window &window, const QString &page) {
        window.navigator->resetAll(new MainScreen(args(page)));
        window.widget.show();
        return loadedPage(window);
    }
    static SurveyDataScreen *loadedPage(Window &window, QWidget *other = nullptr) {
        SurveyDataScreen *screen = nullptr;
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            plovar::test::waitForEvents(20);
            auto *main = qobject_cast<MainScreen *>(window.navigator->topPage());
            screen = main && main != other ? qobject_cast<SurveyDataScreen *>(main->pageScreen())
                                           : nullptr;
            if (screen && (screen->isLoaded() || screen->findChild<ErrCard *>()))
                return screen;
        }
        return nullptr;
    }
    // The editor pushed by the view's edit button.
    EditSurveyForm *openEditor(Window &window) {
        SurveyDataScreen *page = openPage(window, "survey");
        if (!page)
            return nullptr;
        auto *view = qobject_cast<SurveyView *>(page->shownVariant());
        if (!view)
            return nullptr;
        QTest::mouseClick(view->editButton(), Qt::LeftButton);
        return window.topAs<EditSurveyForm>();
    }
    static AlertDialog *waitForAlert(Window &window) {
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            plovar::test::waitForEvents(20);
            if (auto *alert = window.topAs<AlertDialog>())
                return alert;
        }
        return nullptr;
    }
    int patches() const { return int(network.seen.filter(QStringLiteral("PATCH ")).size()); }

private slots:
    void initTestCase() {
        applyAppTheme(*qApp);
        solid_oidc::setNetworkAccessManager(&network);
        QVERIFY(owner.logIn("survey"));
        auth = std::make_shared<const solid_oidc::AuthData>(owner.auth);
    }
    void init() {
        QCOMPARE(owner.put(publicPath + ".acl", publicAcl(owner.webId())), QStringLiteral("ok"));
        QCOMPARE(owner.put(privatePath, privateFile()), QStringLiteral("ok"));
        QCOMPARE(owner.put(publicPath, publicFile()), QStringLiteral("ok"));
        network.refuse = nullptr;
        network.seen.clear();
    }

    void viewReadsBothFilesAndSwitchesWithoutReading() {
        auto credentials = std::make_shared<QStringList>(); // "file: yes|no"
        network.refuse = [credentials](const QByteArray &, const QNetworkRequest &request) {
            credentials->append(
                request.url().path().section('/', -1) + ": " +
                (request.hasRawHeader("Authorization") && request.hasRawHeader("DPoP") ? "yes"
                                                                                       : "no"));
            return false;
        };
        Window window(414);
        SurveyDataScreen *page = openPage(window, "survey");
        QVERIFY(page && page->isLoaded());
        QCOMPARE(*credentials, (QStringList{"survey-prv.ttl: yes", "survey-pub.ttl: no"}));
        auto *view = qobject_cast<SurveyView *>(page->shownVariant());
        QVERIFY(view);
        QCOMPARE(view->variant(), SurveyView::Variant::Mobile);
        // The name from the private file, the skin name from the public one;
        // answers as stored, typed or in triple quotes.
        QCOMPARE(rowsOf(view->table(SurveyTable::PersonalInformation)),
                 (QStringList{"Name|Ann Example", "Skin Name|Yes"}));
        QCOMPARE(rowsOf(view->table(SurveyTable::SurveyPublic)).first(),
                 QStringLiteral("Health Record|true"));
        QVERIFY(rowsOf(view->table(SurveyTable::SurveyPrivate)).contains("Num Health Visits|2"));
        QVERIFY(rowsOf(view->table(SurveyTable::SurveyPrivate))
                    .contains("Tribe Island|Thursday Island"));

        const int requests = network.requests;
        window.resize(1200);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SurveyView *>(page->shownVariant()) &&
                                     qobject_cast<SurveyView *>(page->shownVariant())->variant() ==
                                         SurveyView::Variant::Desktop,
                                 30000);
        window.resize(414);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SurveyView *>(page->shownVariant())->variant() ==
                                     SurveyView::Variant::Mobile,
                                 30000);
        QCOMPARE(network.requests, requests);
    }

    void privateFileMissing() {
        QCOMPARE(owner.remove(privatePath), QString());
        Window window(414);
        SurveyDataScreen *page = openPage(window, "survey");
        QVERIFY(page && page->isLoaded());
        auto *view = qobject_cast<SurveyView *>(page->shownVariant());
        QCOMPARE(rowsOf(view->table(SurveyTable::PersonalInformation)),
                 (QStringList{"Name|", "Skin Name|Yes"}));
        QCOMPARE(rowsOf(view->table(SurveyTable::SurveyPrivate)).first(),
                 QStringLiteral("Tribe Island|"));
    }

    void publicReadFailureShowsAnErrorCard() {
        // Without its access list only the owner may read the file.
        QCOMPARE(owner.remove(publicPath + ".acl"), QString());
        Window window(414);
        SurveyDataScreen *page = openPage(window, "survey");
        QVERIFY(page);
        QVERIFY(!page->isLoaded());
        auto *card = page->findChild<ErrCard *>();
        QVERIFY(card);
        QTRY_VERIFY_WITH_TIMEOUT(card->isVisible(), 30000);
        QStringList texts;
        for (const QLabel *label : card->findChildren<QLabel *>())
            texts.append(label->text());
        QVERIFY2(texts.contains("Failed to load data! Try again in a while."),
                 qPrintable(texts.join(" / ")));
    }

    void changedAnswersLandOnePatchPerFile() {
        Window window(414);
        EditSurveyForm *editor = openEditor(window);
        QVERIFY(editor);
        // Public: four answers, one stored without its tag; private: three,
        // one stored as a typed number and one in triple quotes.
        pick(editor, "identity", "Torres Strait Islander");
        editor->findChild<QLineEdit *>("tribe")->setText("Luritja");
        pick(editor, "knowsSkinName", "Unsure");
        pick(editor, "contactFurther", "Yes");
        editor->findChild<QLineEdit *>("postCode")->setText("0871");
        editor->findChild<QLineEdit *>("tribeIsland")->setText("Badu \"Mulgrave\" Island");
        pick(editor, "numHealthVisits", "3");
        // The file holds two values here; the form shows the later one.
        QCOMPARE(editor->dropDown("knowTotem").initial, QStringLiteral("Yes"));
        pick(editor, "knowTotem", "Unsure");
        network.seen.clear();
        // A second press while the first walk runs starts no second walk.
        QTest::mouseClick(editor->updateButton(), Qt::LeftButton);
        editor->updateButton()->click();

        // The walk ends on a new survey page above the view's.
        QWidget *viewPage = window.navigator->routes().first();
        SurveyDataScreen *again = loadedPage(window, viewPage);
        QVERIFY(again && again->isLoaded());
        QCOMPARE(window.navigator->depth(), 2);
        QCOMPARE(patches(), 2);
        QCOMPARE(network.seen.filter("PATCH").first().section('/', -1),
                 QStringLiteral("survey-prv.ttl"));

        QCOMPARE(stored(publicPath, "identity"), QStringLiteral("Torres Strait Islander@en"));
        QCOMPARE(stored(publicPath, "tribe"), QStringLiteral("Luritja@en"));
        QCOMPARE(stored(publicPath, "knowsSkinName"), QStringLiteral("Unsure"));
        QCOMPARE(stored(publicPath, "contactFurther"), QStringLiteral("true"));
        QCOMPARE(stored(publicPath, "connectHealthRecord"), QStringLiteral("true"));
        QCOMPARE(stored(publicPath, "knowsFamilyName"), QStringLiteral("No"));
        QCOMPARE(stored(privatePath, "postCode"), QStringLiteral("0871"));
        QCOMPARE(stored(privatePath, "tribeIsland"), QStringLiteral("Badu \"Mulgrave\" Island"));
        QCOMPARE(stored(privatePath, "numHealthVisits"), QStringLiteral("3"));
        QCOMPARE(stored(privatePath, "knowTotem"), QStringLiteral("Unsure"));
        QCOMPARE(stored(privatePath, "isStolen"), QStringLiteral("No"));

        // The new page read the files again and shows the answers as written.
        auto *view = qobject_cast<SurveyView *>(again->shownVariant());
        QVERIFY(rowsOf(view->table(SurveyTable::SurveyPublic)).contains("Future Contact|true"));
        QVERIFY(rowsOf(view->table(SurveyTable::SurveyPrivate))
                    .contains("Tribe Island|Badu \"Mulgrave\" Island"));
    }

    void refusedWriteStopsWithError() {
        // The owner may read the public file but no longer write it.
        QCOMPARE(owner.put(publicPath + ".acl", publicAcl(owner.webId(), false)),
                 QStringLiteral("ok"));
        Window window(414);
        EditSurveyForm *editor = openEditor(window);
        QVERIFY(editor);
        editor->findChild<QLineEdit *>("postCode")->setText("0999");
        pick(editor, "knowsSkinName", "No");
        QTest::mouseClick(editor->updateButton(), Qt::LeftButton);

        AlertDialog *alert = waitForAlert(window);
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("ERROR!"));
        QCOMPARE(alert->message(),
                 QStringLiteral("Failed to write profile data! Try again in a while."));
        QCOMPARE(patches(), 2);
        // What was written before the refusal stays; the refused file is as it was.
        QCOMPARE(stored(privatePath, "postCode"), QStringLiteral("0999"));
        QCOMPARE(stored(publicPath, "knowsSkinName"), QStringLiteral("Yes"));
        alert->okButton()->click();
        // The editor stays with what the patient entered.
        QTRY_COMPARE_WITH_TIMEOUT(window.topAs<EditSurveyForm>(), editor, 30000);
        QCOMPARE(editor->findChild<QLineEdit *>("postCode")->text(), QStringLiteral("0999"));
        QCOMPARE(editor->dropDown("knowsSkinName").current, QStringLiteral("No"));
        QVERIFY(editor->updateButton()->isEnabled());
    }

    void changeElsewhereIsAConflict() {
        Window window(414);
        EditSurveyForm *editor = openEditor(window);
        QVERIFY(editor);
        // Another app changes the tribe after the editor read it.
        QString other = publicFile();
        other.replace("\"Arrernte\"@en", "\"Warlpiri\"@en");
        QCOMPARE(owner.put(publicPath, other), QStringLiteral("ok"));

        editor->findChild<QLineEdit *>("tribe")->setText("Luritja");
        editor->findChild<QLineEdit *>("postCode")->setText("0871");
        network.seen.clear();
        QTest::mouseClick(editor->updateButton(), Qt::LeftButton);
        AlertDialog *alert = waitForAlert(window);
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("ERROR!"));
        QCOMPARE(alert->message(), QString::fromLatin1(models::message::writeConflict));
        // Both files were checked before anything was written.
        QCOMPARE(patches(), 0);
        QCOMPARE(stored(publicPath, "tribe"), QStringLiteral("Warlpiri@en"));
        QCOMPARE(stored(privatePath, "postCode"), QStringLiteral("0870"));

        // The page is read again and shows the other app's answer.
        QWidget *below = window.navigator->routes().first();
        alert->okButton()->click();
        SurveyDataScreen *again = loadedPage(window, below);
        QVERIFY(again);
        auto *view = qobject_cast<SurveyView *>(again->shownVariant());
        QVERIFY(rowsOf(view->table(SurveyTable::SurveyPublic)).contains("Tribe|Warlpiri"));
    }

    void writeBetweenReadAndPatchIsAConflict() {
        // Another writer gets in just before the PATCH: the version no longer matches.
        const QString other = QString(publicFile()).replace("\"Phone\"", "\"Mail\"");
        int interposed = 0;
        const models::HttpTransport transport =
            [&](const QByteArray &method, const QUrl &url, const models::HttpHeaders &headers,
                const QByteArray &body, models::Credentials credentials) {
                if (method != "PATCH")
                    return models::sendRequest(method, url, headers, body, credentials);
                ++interposed;
                return owner.overwrite(QStringLiteral("survey/survey-pub.ttl"), other)
                    .then([=](const QString &) {
                        return models::sendRequest(method, url, headers, body, credentials);
                    })
                    .unwrap();
            };
        models::SurveyChange change;
        change.attribute = "contactMethod";
        change.isPublic = true;
        change.oldValue = "Phone";
        change.newValue = change.storedValue = "Email";
        QVERIFY(failureAs<models::WriteConflict>(
            models::updateSurveyAnswers(owner.auth, owner.webId(), {change}, transport)));
        QCOMPARE(interposed, 1);
        QCOMPARE(stored(publicPath, "contactMethod"), QStringLiteral("Mail"));
    }

    void filesTheUpdateCannotChange_data() {
        QTest::addColumn<QString>("publicText");
        QTest::addColumn<QString>("message");
        QTest::newRow("the answer stands under another subject")
            << QStringLiteral("<#survey> <%1contactMethod> \"Phone\".")
                   .arg(models::ns::surveyPredicates())
            << "Your survey answers could not be changed: the survey file does not hold them in "
               "the form this app writes. Nothing of this change was saved.";
    }

    void filesTheUpdateCannotChange() {
        QFETCH(QString, publicText);
        QFETCH(QString, message);
        QCOMPARE(owner.put(publicPath, publicText), QStringLiteral("ok"));
        models::SurveyChange change;
        change.attribute = "contactMethod";
        change.isPublic = true;
        change.oldValue = "Phone";
        change.newValue = change.storedValue = "Email";
        network.seen.clear();
        QCOMPARE(failureOf(models::updateSurveyAnswers(owner.auth, owner.webId(), {change})),
                 message);
        // Nothing is sent: no second value.
        QCOMPARE(patches(), 0);
        const QString now = owner.read(publicPath);
        QVERIFY2(!now.contains("Email"), qPrintable(now));
    }

    // A survey file that is not there is made by UPDATE with the answers
    // given for it, the public one so that anyone may read it: with an
    // access list of its own unless one is there (removing a file removes
    // its list). A file that is there is changed in place.
    void aMissingSurveyFileIsMadeWithItsAnswers_data() {
        QTest::addColumn<QStringList>("missing"); // survey files removed first
        QTest::addColumn<bool>("keepAcl");        // the public file's list put back
        QTest::newRow("public file") << QStringList{publicPath} << false;
        QTest::newRow("public file, its access list kept") << QStringList{publicPath} << true;
        QTest::newRow("private file") << QStringList{privatePath} << false;
        QTest::newRow("both files") << QStringList{privatePath, publicPath} << false;
    }
    void aMissingSurveyFileIsMadeWithItsAnswers() {
        QFETCH(QStringList, missing);
        QFETCH(bool, keepAcl);
        for (const QString &path : missing)
            QCOMPARE(owner.remove(path), QString());
        const QString acl = publicAcl(owner.webId());
        if (keepAcl)
            QCOMPARE(owner.put(publicPath + ".acl", acl), QStringLiteral("ok"));
        const bool privateMissing = missing.contains(privatePath);
        const bool publicMissing = missing.contains(publicPath);
        network.seen.clear();
        if (privateMissing && publicMissing) {
            // No page shows an editor then: the update alone.
            const models::OrderedMap<models::AnswerEdit> edits{{"postCode", {"", "0871"}},
                                                               {"knowTotem", {"", "Unsure"}},
                                                               {"tribe", {"", "Luritja"}},
                                                               {"contactFurther", {"No", "Yes"}}};
            QCOMPARE(valueOf(models::updateSurveyAnswers(owner.auth, owner.webId(),
                                                         models::planSurveyUpdate(edits))),
                     4);
        } else {
            Window window(414);
            EditSurveyForm *editor = openEditor(window);
            QVERIFY(editor);
            editor->findChild<QLineEdit *>("postCode")->setText("0871");
            pick(editor, "knowTotem", "Unsure");
            editor->findChild<QLineEdit *>("tribe")->setText("Luritja");
            pick(editor, "contactFurther", "Yes");
            network.seen.clear();
            QTest::mouseClick(editor->updateButton(), Qt::LeftButton);
            // The survey page after the walk reads both files, the public one
            // without credentials, and shows the answers.
            QWidget *viewPage = window.navigator->routes().first();
            SurveyDataScreen *again = loadedPage(window, viewPage);
            QVERIFY(again);
            QVERIFY2(again->isLoaded(), qPrintable(network.seen.join(", ")));
            auto *view = qobject_cast<SurveyView *>(again->shownVariant());
            QVERIFY(rowsOf(view->table(SurveyTable::SurveyPublic)).contains("Tribe|Luritja"));
            QVERIFY(rowsOf(view->table(SurveyTable::SurveyPrivate)).contains("Totem|Unsure"));
        }
        // One write a file: made while it is missing, else changed in place.
        const QStringList writes =
            network.seen.filter(QRegularExpression("^(PUT|PATCH|POST|DELETE) .*/survey/"));
        QStringList expected;
        for (const QString &path : {privatePath, publicPath}) {
            const QString file = '/' + path.section('/', -1);
            if (!missing.contains(path))
                expected << "PATCH " + file;
            else if (path == publicPath)
                expected << "PUT " + file + ".acl"
                         << "PUT " + file;
            else
                expected << "PUT " + file;
        }
        QStringList sent;
        for (const QString &write : writes)
            sent << write.section(' ', 0, 0) + " /" + write.section('/', -1);
        QCOMPARE(sent, expected);

        QCOMPARE(stored(privatePath, "postCode"), QStringLiteral("0871"));
        QCOMPARE(stored(privatePath, "knowTotem"), QStringLiteral("Unsure"));
        QCOMPARE(stored(publicPath, "tribe"), QStringLiteral("Luritja@en"));
        QCOMPARE(stored(publicPath, "contactFurther"), QStringLiteral("true"));
        // A file changed in place keeps its other answers; a made one holds
        // only those given.
        QCOMPARE(stored(privatePath, "isStolen"),
                 privateMissing ? QString() : QStringLiteral("No"));
        QCOMPARE(stored(publicPath, "knowsSkinName"),
                 publicMissing ? QString() : QStringLiteral("Yes"));
        if (keepAcl)
            QCOMPARE(owner.read(publicPath + ".acl"), acl);
        // Anyone reads the public file.
        const auto anonymous =
            models::sendRequest("GET", QUrl(publicUrl()), {}, {}, models::Credentials::None);
        QCOMPARE(valueOf(anonymous).status, 200);
    }

    void editPageSwitchesVariantAndStartsAgain() {
        Window window(414);
        SurveyDataScreen *page = openPage(window, "editSurvey");
        QVERIFY(page && page->isLoaded());
        auto *editor = qobject_cast<EditSurveyForm *>(page->shownVariant());
        QVERIFY(editor);
        QCOMPARE(editor->variant(), EditSurveyForm::Variant::Mobile);
        editor->findChild<QLineEdit *>("tribe")->setText("typed, not sent");
        const int requests = network.requests;
        window.resize(1200);
        QTRY_VERIFY_WITH_TIMEOUT(page->shownVariant() && page->shownVariant() != editor, 30000);
        auto *desktop = qobject_cast<EditSurveyForm *>(page->shownVariant());
        QCOMPARE(desktop->variant(), EditSurveyForm::Variant::Desktop);
        QCOMPARE(desktop->findChild<QLineEdit *>("tribe")->text(), QStringLiteral("Arrernte"));
        QCOMPARE(network.requests, requests);
        // The main screen frames this page: no header of the editor's own.
        QVERIFY(!desktop->findChild<TopHeader *>());
        // Cancel leaves for the survey view, writing nothing.
        QWidget *editPage = window.navigator->top();
        QTest::mouseClick(desktop->cancelButton(), Qt::LeftButton);
        SurveyDataScreen *viewPage = loadedPage(window, editPage);
        QVERIFY(viewPage && viewPage->mode() == QLatin1String("view"));
        QCOMPARE(patches(), 0);
    }

    void screenshots_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("414") << 414;
        QTest::newRow("1200") << 1200;
    }

    void screenshots() {
        QFETCH(int, width);
        const QString folder = QStringLiteral(PLOVAR_SCREENSHOT_DIR);
        Window window(width);
        SurveyDataScreen *page = openPage(window, "survey");
        QVERIFY(page && page->isLoaded());
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        QTest::qWait(100);
        QImage image = window.widget.grab().toImage();
        verifyNotBlank(image);
        saveScreenshot(image, folder, QStringLiteral("survey_view_%1.png").arg(width));
        PLOVAR_VERIFY_READABLE(&window.widget);

        QTest::mouseClick(qobject_cast<SurveyView *>(page->shownVariant())->editButton(),
                          Qt::LeftButton);
        auto *editor = window.topAs<EditSurveyForm>();
        QVERIFY(editor);
        pick(editor, "knowTotem", "Unsure");
        QTest::qWait(100);
        image = window.widget.grab().toImage();
        verifyNotBlank(image);
        saveScreenshot(image, folder, QStringLiteral("survey_editor_%1.png").arg(width));
        PLOVAR_VERIFY_READABLE(&window.widget);
    }
};

QTEST_MAIN(TestSurveyPod)
#include "test_survey_pod.moc"
