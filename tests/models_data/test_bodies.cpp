// The texts the app writes: private profile, observations, envelopes, the
// first-run files and access lists, the survey's SPARQL; their escaping and
// the profile edit.
#include <models/common/initial_files.h>
#include <models/common/pod_layout.h>
#include <models/main/namespaces.h>
#include <models/main/ontology.h>
#include <models/rdf/readers.h>
#include <models/rdf/sparql.h>

#include <rdf_graph/graph.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace models;

namespace {

// The expected opening of the profile and the observations, compared byte for byte. It ends in a
// line break and the texts joined to it begin with one, which gives the blank line before
// pro:card. It is valid Turtle with no statement in it, and the "no subject" row below uses it
// that way.
const QString publishedPrefixes = R"(@prefix : <#>.
@prefix acl: <http://www.w3.org/ns/auth/acl#>.
@prefix foaf: <http://xmlns.com/foaf/0.1/>.
@prefix solid: <http://www.w3.org/ns/solid/terms#>.
@prefix ldp: <http://www.w3.org/ns/ldp#>.
@prefix schema: <http://schema.org/>.
@prefix space: <http://www.w3.org/ns/pim/space#>.
@prefix vcard: <http://www.w3.org/2006/vcard/ns#>.
@prefix xsd: <http://www.w3.org/2001/XMLSchema#>.
@prefix n0: </>.
@prefix inbox: </inbox/>.
@prefix pro: <./>.
)";

// A function rather than a constant like the one above, so ns::shData() and ns::shOnto() are
// called while a test runs, not during static initialisation.
const QString envelopePrefixes() {
    return "@prefix : <#>.\n@prefix foaf: <http://xmlns.com/foaf/0.1/>.\n"
           "@prefix terms: <http://purl.org/dc/terms/>.\n@prefix sh-data: <" +
           ns::shData() + ">.\n@prefix sh-onto: <" + ns::shOnto() + ">.\n";
}

// The values of the first-run form.
OrderedMap<QString> formMap() {
    // The two password fields and enckeyremember have no line in firstRunProfile, so they must not
    // reach the profile text. providepermission is the key behind vcard:Permission, and no
    // patientID is given.
    return {{"name", "Ava Nguyen"},       {"gender", "Female"},       {"language", "English"},
            {"email", "ava@example.org"}, {"phone", "0412345678"},    {"password", "secret"},
            {"repassword", "secret"},     {"enckeyremember", "true"}, {"providepermission", "Yes"}};
}

// Rows the form has no value for read "N/A", except AboriginalIdentify, which is empty, and
// PatientID, which is "null" because "Ava Nguyen" is no key of the pod account table. The name
// stands in two rows, vcard:fn and foaf:name. The last row closes the subject with a full stop and
// no line break. The edit tests also take this text as the stored body.
const QString firstRunProfile = publishedPrefixes + R"(
pro:card a foaf:PersonalProfileDocument; foaf:maker :me; foaf:primaryTopic :me.

:me
    solid:oidcIssuer <http://localhost:3000/>;
    a schema:Person, foaf:Person;
    vcard:bday "N/A"^^xsd:date;
    vcard:fn "Ava Nguyen";
    vcard:Gender "Female";
    vcard:MaritalStatus "N/A";
    vcard:Education "N/A";
    vcard:Language "English";
    vcard:Occupation "N/A";
    vcard:Email "ava@example.org";
    vcard:BestContactPhone "0412345678";
    vcard:AlternativeContactPhone "N/A";
    vcard:AboriginalIdentify "";
    vcard:State "N/A";
    vcard:Address "N/A";
    vcard:Medicare "N/A";
    vcard:Pension "N/A";
    vcard:RegisteredCTG "N/A";
    vcard:MedicareExpire "N/A"^^xsd:date;
    vcard:HealthcareExpire "N/A"^^xsd:date;
    vcard:PensionExpire "N/A"^^xsd:date;
    vcard:PatientID "null";
    vcard:Healthcare "N/A";
    vcard:Permission "Yes";
    ldp:inbox inbox:;
    space:preferencesFile </settings/prefs.ttl>;
    space:storage n0:;
    foaf:name "Ava Nguyen".)";

QString token(const QJsonObject &claims) {
    // The parts of a JWT are base64url without padding; plain base64 could put "+", "/" or "="
    // into them.
    const auto encode = [](const QByteArray &data) {
        return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    // Header, claims and a third part joined by dots. The third part is a fixed text, not computed
    // from the other two.
    return QString::fromLatin1(encode(R"({"alg":"RS256","typ":"at+jwt"})") + "." +
                               encode(QJsonDocument(claims).toJson()) + ".c2ln");
}

// Objects of every statement with this predicate.
QStringList objectsOf(const QString &turtle, const QString &predicate) {
    // The text is parsed as a whole, so a value counts as written correctly when a Turtle parser
    // gives it back, whatever escapes were used.
    rdf::Graph graph;
    graph.parseTurtle(turtle.toStdString());
    QStringList values;
    for (const rdf::Triple &t : graph.triples()) {
        // The predicate is compared as a full IRI, so callers join namespace and local name
        // instead of passing "vcard:fn". The subject is not looked at, and a literal's type is
        // dropped: "N/A"^^xsd:date comes back as N/A.
        if (QString::fromStdString(std::string(t.pre.value())) == predicate)
            values << QString::fromStdString(std::string(t.obj.value()));
    }
    // Repeats are kept, so comparing with a list of one also proves that the value is not written
    // twice.
    return values;
}

QString vcard(const char *local) {
    return QLatin1String(ns::vcard) + QLatin1String(local);
}

// A complete set of values for initialFileBody(), of which roundTrip() then changes the full name
// alone.
InitialFileValues initialValues() {
    InitialFileValues values;
    values.webId = "https://pod.example/me-and-me/profile/card#me";
    values.fullName = "Ava Nguyen";
    values.publicKey = "MIIBIjANBgkq";
    values.fileTransferPublicKey = "MIIBCgKCAQEA";
    values.encKeysBody = "<enc> <t> \"Encryption keys\".";
    values.indKeysBody = "@prefix : <#>.";
    // Every encrypted data file gets its own pair, with the file name added to both texts so that
    // no two files share a value.
    for (const QString &name : layout::encryptedDataFiles())
        values.dataFiles.insert(name, {"SVYtb2Yt" + name, "Q0lQSEVS" + name});
    return values;
}

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data: they fill the table for
// the slot of the same name, which then runs once per row. The class has no fields and the
// constants above are never changed, so the tests can run in any order.
class TestBodies : public QObject {
    Q_OBJECT

private slots:
    void privateProfileOfTheFirstRunForm() {
        QCOMPARE(genPrivateProfileBody(formMap(), "http://localhost:3000/"), firstRunProfile);
        // The issuer comes from the "iss" claim; another claim beside it does no harm.
        QCOMPARE(accessTokenIssuer(token({{"iss", "http://localhost:3000/"}, {"webid", "x"}})),
                 QStringLiteral("http://localhost:3000/"));
    }

    void profileFallbacks() {
        // This name is a key of the pod account table, unlike the display name of the form. That
        // is where p10001 comes from below, as the map has no patientID.
        OrderedMap<QString> profile{
            {"name", "ava-nguyen"}, {"bestContactPhone", ""}, {"phone", "0499"}};
        const QString body = genPrivateProfileBody(profile, "https://id.example/");
        // A present key with the empty text stays empty; the table gives the id.
        QVERIFY(body.contains("    vcard:BestContactPhone \"\";\n"));
        QVERIFY(body.contains("    vcard:PatientID \"p10001\";\n"));
        // Absent keys do not share one fallback: Permission becomes "null" and AboriginalIdentify
        // stays empty, while most other rows become "N/A". A single default for all would change
        // the stored text.
        QVERIFY(body.contains("    vcard:Permission \"null\";\n"));
        QVERIFY(body.contains("    vcard:AboriginalIdentify \"\";\n"));

        // With bestContactPhone absent, not merely empty, the phone number 0499 takes its place. A
        // patientID in the map is used as it is, and a missing name gives "N/A" in both name rows.
        profile = OrderedMap<QString>{{"phone", "0499"}, {"patientID", "p7"}};
        const QString other = genPrivateProfileBody(profile, "https://id.example/");
        QVERIFY(other.contains("    vcard:BestContactPhone \"0499\";\n"));
        QVERIFY(other.contains("    vcard:PatientID \"p7\";\n"));
        QVERIFY(other.contains("    vcard:fn \"N/A\";\n"));
        QVERIFY(other.endsWith("    foaf:name \"N/A\"."));
        QCOMPARE(objectsOf(other, vcard("fn")), QStringList{"N/A"});
    }

    void accessTokenWithoutIssuer_data() {
        QTest::addColumn<QString>("accessToken");
        // Each row fails at another step: the first decodes but lacks the claim, the second has no
        // dots to split at, the third has three parts but a payload that is not base64url, and the
        // last has nothing at all.
        QTest::newRow("no iss") << token({{"webid", "x"}});
        QTest::newRow("not a jwt") << "abc";
        QTest::newRow("bad payload") << "a.%%%.c";
        QTest::newRow("empty") << "";
    }
    void accessTokenWithoutIssuer() {
        QFETCH(QString, accessToken);
        // A missing issuer has to end in an exception; an empty text returned instead could end up
        // in the profile as its oidcIssuer.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, accessTokenIssuer(accessToken));
    }

    void emptyProfileEnvelope() {
        // A new envelope carries both encryption rows with empty values, so they exist before
        // anything has been encrypted. The name is the one part that depends on the argument.
        QCOMPARE(genEncPrivateProfileFileBody("ava"),
                 envelopePrefixes() + ":me\n    a foaf:PersonalProfileDocument;\n"
                                      "    terms:title \"Personal Profile\";\n"
                                      "    sh-onto:ivz \"\";\n    sh-onto:encryptVal \"\";\n"
                                      "    foaf:name \"ava\".");
    }

    void observations() {
        const QString head = publishedPrefixes +
                             "\npro:card a foaf:PersonalMedicareDocument; foaf:maker :me; "
                             "foaf:primaryTopic :me.";
        // The template is the observations text without its :me block and without a line break at
        // the end; the body with values begins with this same text.
        QCOMPARE(observationsTemplate(), head);

        const OrderedMap<QString> first{{"Height", "170"},
                                        {"Weight", "81"},
                                        {"WaistCircumference", "90"},
                                        {"SmokingStatus", "No"},
                                        {"TimeStamp", "20230412T093015"}};
        // With no history each value stands alone, without a leading comma.
        QCOMPARE(genMyCollectiveObsBody({}, first, "Ava"),
                 head + "\n\n:me\n    vcard:Height \"170\";\n    vcard:Weight \"81\";\n"
                        "    vcard:WaistCircumference \"90\";\n    vcard:SmokingStatus \"No\";\n"
                        "    vcard:TimeStamp \"20230412T093015\";\n    foaf:name \"Ava\".");

        // A stored history is joined; an empty one is replaced.
        const OrderedMap<QString> history{{"Height", ""},
                                          {"Weight", "81"},
                                          {"WaistCircumference", "90"},
                                          {"SmokingStatus", "No"},
                                          {"TimeStamp", "20230412T093015"}};
        // Height has an empty history, so "171" stands alone instead of ",171". Weight goes from
        // "81" to "81,80", older value first. Rows can therefore hold different numbers of
        // entries: here one height beside two time stamps.
        const OrderedMap<QString> second{{"Height", "171"},
                                         {"Weight", "80"},
                                         {"WaistCircumference", "89"},
                                         {"SmokingStatus", "No"},
                                         {"TimeStamp", "20230501T080000"}};
        const QString body = genMyCollectiveObsBody(history, second, "Ava");
        QCOMPARE(objectsOf(body, vcard("Height")), QStringList{"171"});
        QCOMPARE(objectsOf(body, vcard("Weight")), QStringList{"81,80"});
        QCOMPARE(objectsOf(body, vcard("TimeStamp")),
                 QStringList{"20230412T093015,20230501T080000"});
    }

    void bloodGlucoseTemplateLines() {
        // Prefix lines and nothing else, with no line break after the last one, unlike
        // publishedPrefixes. Note that sdo is bound to the https form of schema.org, while the
        // profile's schema prefix uses http.
        QCOMPARE(bloodGlucoseTemplate(),
                 "@prefix sh-data: <" + ns::shData() + ">.\n@prefix sh-onto: <" + ns::shOnto() +
                     ">.\n@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#>.\n"
                     "@prefix owl: <http://www.w3.org/2002/07/owl#>.\n"
                     "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#>.\n"
                     "@prefix sdo: <https://schema.org/>.\n"
                     "@prefix xsd: <http://www.w3.org/2001/XMLSchema#>.");
    }

    void sparql_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");
        const QString s = "<https://pod.example/a/survey/survey-prv.ttl>";
        const QString p = "<" + ns::surveyPredicates() + "tribe>";
        // Subject and predicate are written as full IRIs, because the queries declare no prefixes.
        const QString pattern = s + " " + p + " ";
        // A SELECT leaves both values out and asks for ?o instead.
        QTest::newRow("select") << "SELECT"
                                << "SELECT ?o WHERE {" + pattern + "?o.} LIMIT 100";
        QTest::newRow("insert") << "INSERT"
                                << "INSERT DATA {" + pattern + "\"new\".};";
        // The deleted value is the fourth argument, "new", not the fifth. A caller that wants to
        // delete a stored value passes it in the place where INSERT takes the value to add.
        QTest::newRow("delete") << "DELETE"
                                << "DELETE DATA {" + pattern + "\"new\".};";
        // The delete comes first because SPARQL runs the operations in order: if old and new were
        // equal, deleting last would remove the value just written.
        QTest::newRow("update") << "UPDATE"
                                << "DELETE DATA {" + pattern + "\"old\".}; INSERT DATA {" +
                                       pattern + "\"new\".};";
        // The tag is on both values. "old" and "old"@en are different terms in RDF, so a delete
        // without the tag would not match and the old value would stay beside the new one.
        QTest::newRow("update lang") << "UPDATE_LANG"
                                     << "DELETE DATA {" + pattern + "\"old\"@en.}; INSERT DATA {" +
                                            pattern + "\"new\"@en.};";
        QTest::newRow("update date")
            << "UPDATE_DATE"
            << "DELETE DATA {" + pattern +
                   "\"old\"^^<http://www.w3.org/2001/XMLSchema#date>.}; INSERT DATA {" + pattern +
                   "\"new\"^^<http://www.w3.org/2001/XMLSchema#date>.};";
        // An unknown action is answered with the text "Invalid" and no exception, so callers have
        // to check for it. Action names are case-sensitive: "update" is unknown too.
        QTest::newRow("read") << "READ"
                              << "Invalid";
        QTest::newRow("lower case") << "update"
                                    << "Invalid";
    }
    void sparql() {
        QFETCH(QString, action);
        QFETCH(QString, expected);
        // The value to write comes before the value it replaces, and the same arguments serve
        // every row.
        QCOMPARE(genSparqlQuery(action, "https://pod.example/a/survey/survey-prv.ttl",
                                ns::surveyPredicates() + "tribe", "new", "old"),
                 expected);
    }

    // Values that would break a document written without escapes.
    void roundTrip_data() {
        // These rows are also used by lineReaderReadsTheBodies(), so a row added here has to
        // survive both the Turtle parser and the line reader.
        QTest::addColumn<QString>("value");
        QTest::newRow("quote") << "say \"hi\"";
        QTest::newRow("backslash") << "C:\\temp\\";
        QTest::newRow("line break") << "line one\nline two\r\n";
        // A semicolon also separates the rows of the profile, so a reader that splits there
        // without regard to quotes would cut the address after "12 Main St".
        QTest::newRow("semicolon") << "12 Main St; Unit 3";
        QTest::newRow("tab and control") << QString("a\tb") + QChar(0x01) + QChar(0x7f);
        QTest::newRow("comment mark") << "a # not a comment";
        // Outside quotes a colon belongs to a prefixed name and an at sign starts a language tag,
        // so a reader that searches for either must skip the literal.
        QTest::newRow("clock and at") << "10:30 a@b";
        // Holds both of Turtle's long quotes, so wrapping the value in triple quotes does not
        // replace escaping.
        QTest::newRow("long quote") << "\"\"\" ''' \"";
        QTest::newRow("blanks") << "  padded  ";
        // The emoji lies beyond U+FFFF and takes two UTF-16 units in a QString; escaping unit by
        // unit must not split the pair.
        QTest::newRow("unicode") << QString::fromUtf8("Ngā mihi 😀");
        QTest::newRow("empty") << "";
    }
    void roundTrip() {
        QFETCH(QString, value);

        OrderedMap<QString> profile = formMap();
        // One value goes through three kinds of row: a plain text, a typed date and the name,
        // which is written twice.
        profile.insert("address", value);
        profile.insert("medicareExpire", value);
        profile.insert("name", value);
        const QString body = genPrivateProfileBody(profile, "https://id.example/");
        QCOMPARE(objectsOf(body, vcard("Address")), QStringList{value});
        QCOMPARE(objectsOf(body, QLatin1String(ns::foaf) + "name"), QStringList{value});

        // The other writers get the same value, since each builds its own text and one missing
        // escape would show only there.
        QCOMPARE(objectsOf(genEncPrivateProfileFileBody(value), QLatin1String(ns::foaf) + "name"),
                 QStringList{value});

        const OrderedMap<QString> obs{{"Height", value},
                                      {"Weight", value},
                                      {"WaistCircumference", value},
                                      {"SmokingStatus", value},
                                      {"TimeStamp", value}};
        QCOMPARE(objectsOf(genMyCollectiveObsBody({}, obs, value), vcard("SmokingStatus")),
                 QStringList{value});

        InitialFileValues values = initialValues();
        values.fullName = value;
        QCOMPARE(objectsOf(initialFileBody("diary.ttl", "https://pod.example/x", values),
                           QLatin1String(ns::foaf) + "name"),
                 QStringList{value});

        // The data block of a SPARQL update is Turtle: it reads back the same.
        const QString insert =
            genSparqlQuery("INSERT", "https://pod.example/s", "https://pod.example/p#q", value);
        // The braces are cut off by count: "INSERT DATA {" has 13 characters and "};" has 2, so 15
        // fewer remain. What is left is one Turtle statement with full IRIs, which parses without
        // prefixes.
        QVERIFY(insert.startsWith("INSERT DATA {") && insert.endsWith("};"));
        QCOMPARE(objectsOf(insert.mid(13, insert.size() - 15), "https://pod.example/p#q"),
                 QStringList{value});

        // An edit writes the value and a later edit still finds its line.
        const QString edited = editPrivateProfileBody(firstRunProfile, "address", value);
        QCOMPARE(objectsOf(edited, vcard("Address")), QStringList{value});
        const QString again = editPrivateProfileBody(edited, "address", "2 High St");
        QCOMPARE(objectsOf(again, vcard("Address")), QStringList{"2 High St"});
        // Two edits in a row give the same bytes as one, so nothing of the first value, such as
        // the second half of a broken line, stays behind.
        QCOMPARE(again, editPrivateProfileBody(firstRunProfile, "address", "2 High St"));

        // A date row: the same text, typed.
        QCOMPARE(objectsOf(body, vcard("MedicareExpire")), QStringList{value});
    }

    // The profile and observations are read back by the line reader too.
    void lineReaderReadsTheBodies_data() { roundTrip_data(); }
    void lineReaderReadsTheBodies() {
        QFETCH(QString, value);
        OrderedMap<QString> profile = formMap();
        profile.insert("address", value);
        // The reader's keys are local names without a prefix: vcard:Address is read as "Address",
        // and foaf:name, though from another vocabulary, as "name" further down.
        const OrderedMap<QString> read =
            HealthData(genPrivateProfileBody(profile, "https://id.example/")).getVcardInfo();
        QCOMPARE(read.value("Address"), value);
        QCOMPARE(read.value("fn"), QStringLiteral("Ava Nguyen"));
        QCOMPARE(read.value("Permission"), QStringLiteral("Yes"));

        // Only the first row takes the difficult value. If it ran past its own line, the fixed
        // values after it would be lost or changed.
        const OrderedMap<QString> obs{{"Height", value},
                                      {"Weight", "80"},
                                      {"WaistCircumference", "90"},
                                      {"SmokingStatus", "No"},
                                      {"TimeStamp", "20230412T093015"}};
        const OrderedMap<QString> observations =
            HealthData(genMyCollectiveObsBody({}, obs, "Ava")).getVcardInfo();
        QCOMPARE(observations.value("Height"), value);
        QCOMPARE(observations.value("Weight"), QStringLiteral("80"));
        QCOMPARE(observations.value("name"), QStringLiteral("Ava"));
    }

    void profileEditKeepsEveryOtherStoredValue() {
        // A stored profile with a line that no profile map holds.
        QString stored = firstRunProfile;
        // ":me" directly before a line break occurs once, as the subject line; the pro:card line
        // has ":me;" and ":me." instead. The new row therefore goes in at one place, at the top of
        // the block.
        stored.replace(":me\n", ":me\n    vcard:Nickname \"Avi\";\n");

        const QString edited = editPrivateProfileBody(stored, "address", "1 Main St");
        const QStringList before = stored.split('\n');
        const QStringList after = edited.split('\n');
        // Equal line counts are checked first, as the loop reads both lists by the same index.
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < before.size(); ++i) {
            if (before.at(i).startsWith("    vcard:Address "))
                QCOMPARE(after.at(i), QStringLiteral("    vcard:Address \"1 Main St\";"));
            else
                QCOMPARE(after.at(i), before.at(i));
        }
        // The edited text still parses, and the row unknown to the profile map keeps its value.
        // Rebuilding the body from a map would have lost it.
        QCOMPARE(objectsOf(edited, vcard("Nickname")), QStringList{"Avi"});
        QCOMPARE(objectsOf(edited, vcard("Permission")), QStringList{"Yes"});

        // The name is in two lines; both change.
        const QString renamed = editPrivateProfileBody(stored, "name", "Ava N");
        // The key "name" stands for two predicates. Changing one of them would leave the profile
        // with two different names.
        QCOMPARE(objectsOf(renamed, vcard("fn")), QStringList{"Ava N"});
        QCOMPARE(objectsOf(renamed, QLatin1String(ns::foaf) + "name"), QStringList{"Ava N"});

        // Dates keep their type.
        QVERIFY(editPrivateProfileBody(stored, "medicareExpire", "2026-01-31")
                    .contains("    vcard:MedicareExpire \"2026-01-31\"^^xsd:date;\n"));
        // A value the map holds but the body does not: nothing to change.
        QCOMPARE(editPrivateProfileBody(stored, "picUrl", "https://x/a.png"), stored);
    }

    void profileEditOfAValueTheStoredBodyLacks() {
        QString stored = firstRunProfile;
        stored.remove("    vcard:Email \"ava@example.org\";\n");
        const QString edited = editPrivateProfileBody(stored, "email", "new@example.org");
        // The missing row is put directly below the subject line, not at its former place after
        // Occupation. This differs from picUrl above, which leaves the text as it was.
        QVERIFY(edited.contains(":me\n    vcard:Email \"new@example.org\";\n"));
        QCOMPARE(objectsOf(edited, vcard("Email")), QStringList{"new@example.org"});
    }

    void profileEditRefusesWhatIsNoProfile_data() {
        QTest::addColumn<QString>("stored");
        // This holds the very line an edit of the address looks for, but has no subject and no
        // prefixes. Finding the line is thus not enough; the whole text has to be a profile.
        QTest::newRow("not turtle") << "vcard:Address \"x\";";
        QTest::newRow("no subject") << publishedPrefixes;
        // The literal loses its closing quote in the Gender row while the address row stays
        // intact, so the refusal must come from parsing the whole text.
        QTest::newRow("broken literal") << QString(firstRunProfile).replace("\"Female\"", "\"Fem");
        // A second line of the value in another form would keep the old text.
        QTest::newRow("value in another form")
            << QString(firstRunProfile)
                   .replace(":me\n",
                            ":me\n    <http://www.w3.org/2006/vcard/ns#Address> \"old\";\n");
    }
    void profileEditRefusesWhatIsNoProfile() {
        QFETCH(QString, stored);
        // The edit throws instead of returning the text unchanged, so a caller cannot take a
        // refused edit for a finished one and store it.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 editPrivateProfileBody(stored, "address", "1 Main St"));
    }

    void updateSetsTheMapAndEditsTheStoredBody() {
        // The map holds far less than the stored body. Were the body rebuilt from it, the email
        // and phone number would be lost, which the comparison below would show.
        OrderedMap<QString> profile{{"name", "Ava Nguyen"}, {"address", ""}};
        const QString edited = updatePrivateProfileBody(profile, "address", "1 Main St",
                                                        firstRunProfile, "https://x/");
        // The map is changed in place along with the text, so the caller's copy agrees with what
        // it is about to store.
        QCOMPARE(profile.value("address"), QStringLiteral("1 Main St"));
        QCOMPARE(edited, editPrivateProfileBody(firstRunProfile, "address", "1 Main St"));

        // Nothing stored yet: the body is built from the map.
        const QString built =
            updatePrivateProfileBody(profile, "email", "a@b.c", QString(), "https://x/");
        // The map already holds the new email here, so equal texts show that the value is set
        // before the body is built from it.
        QCOMPARE(built, genPrivateProfileBody(profile, "https://x/"));
        QCOMPARE(profile.value("email"), QStringLiteral("a@b.c"));
    }

    void podAccountTable() {
        // The keys are account names such as "ava-nguyen", matched exactly. A display name or an
        // empty text finds nothing, and the result is then an empty optional rather than an empty
        // id.
        QCOMPARE(podAccountPatientId("ava-nguyen"), std::optional<QString>("p10001"));
        QCOMPARE(podAccountPatientId("jack-turner"), std::optional<QString>("p10010"));
        QVERIFY(!podAccountPatientId("Ava Nguyen"));
        QVERIFY(!podAccountPatientId(""));
    }
};

// Runs the tests without creating an application object, so a test that needs an event loop would
// require another main macro. The moc file is included at the end because the Q_OBJECT class is
// defined in this source file.
QTEST_APPLESS_MAIN(TestBodies)
#include "test_bodies.moc"
