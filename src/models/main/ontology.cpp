/*
 * Writes Turtle documents as lists of lines and edits a stored profile line by line. A table of
 * profile rows drives both sides: genPrivateProfileBody() writes one property per row, and
 * editPrivateProfileBody() finds those same lines again by predicate, then parses its result
 * before handing it back. The layout is therefore a contract between them: ":me" alone on its
 * line, one property per line, each indented and closed by ";" or ".". The observations body is
 * built from its template in the same style.
 */
#include "models/main/ontology.h"

#include "models/main/namespaces.h"
#include "rdf/turtle_access.h"

#include <plovar/settings.h>
#include <solid_oidc/auth_data.h>
#include <solid_oidc/jwt.h>

#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace models {

using detail::iriRef;
using detail::prefixLine;
using detail::quoted;

namespace {

// The twelve prefix lines of the profile and observations bodies.
QStringList documentPrefixes() {
    // The prefixes "#", "/", "/inbox/" and "./" are relative, so what they name depends on the
    // address the document is read from.
    return {
        prefixLine("", "#"),
        prefixLine("acl", ns::acl),
        prefixLine("foaf", ns::foaf),
        prefixLine("solid", ns::solid),
        prefixLine("ldp", ns::ldp),
        prefixLine("schema", ns::schemaHttp),
        prefixLine("space", ns::space),
        prefixLine("vcard", ns::vcard),
        prefixLine("xsd", ns::xsd),
        prefixLine("n0", "/"),
        prefixLine("inbox", "/inbox/"),
        prefixLine("pro", "./"),
    };
}

// A profile value of the body: its predicate, the profile keys it comes from
// and whether it is typed as a date.
struct ProfileRow {
    const char *predicate;
    const char *key;
    bool date;
};
// The order here is the order of the lines in a new body. A key may have several rows: "name"
// fills both vcard:fn and foaf:name, and an edit has to change both. foaf:name also marks the
// place where the fixed storage properties go in.
constexpr ProfileRow profileRows[] = {
    {"vcard:bday", "dob", true},
    {"vcard:fn", "name", false},
    {"vcard:Gender", "gender", false},
    {"vcard:MaritalStatus", "maritalStatus", false},
    {"vcard:Education", "education", false},
    {"vcard:Language", "language", false},
    {"vcard:Occupation", "occupation", false},
    {"vcard:Email", "email", false},
    {"vcard:BestContactPhone", "bestContactPhone", false},
    {"vcard:AlternativeContactPhone", "alternativeContactPhone", false},
    {"vcard:AboriginalIdentify", "aboriginalIdentify", false},
    {"vcard:State", "state", false},
    {"vcard:Address", "address", false},
    {"vcard:Medicare", "medicare", false},
    {"vcard:Pension", "pension", false},
    {"vcard:RegisteredCTG", "registeredCTG", false},
    {"vcard:MedicareExpire", "medicareExpire", true},
    {"vcard:HealthcareExpire", "healthcareExpire", true},
    {"vcard:PensionExpire", "pensionExpire", true},
    {"vcard:PatientID", "patientID", false},
    {"vcard:Healthcare", "healthcare", false},
    {"vcard:Permission", "providepermission", false},
    {"foaf:name", "name", false},
};

QString literal(const QString &value, bool date) {
    return date ? quoted(value) + "^^xsd:date" : quoted(value);
}

// The indent matters, as the pattern in editPrivateProfileBody() asks for white space before the
// predicate. The closing ";" or "." is left to the caller.
QString property(const QString &predicate, const QString &object) {
    return "    " + predicate + " " + object;
}

// The object text of a profile row when built from a profile map.
QString profileValue(const OrderedMap<QString> &profile, const ProfileRow &row) {
    // A key that is present wins even when its value is empty; the fallbacks below are for absent
    // keys only.
    const QString key = QLatin1String(row.key);
    if (profile.contains(key))
        return profile.value(key);
    if (key == QLatin1String("bestContactPhone"))
        return profile.value("phone", "N/A");
    if (key == QLatin1String("aboriginalIdentify"))
        return QString();
    if (key == QLatin1String("patientID")) {
        // The id is looked up by the profile's name, so a name that is not in the table gives the
        // text "null".
        return podAccountPatientId(profile.value("name", "N/A")).value_or("null");
    }
    if (key == QLatin1String("providepermission"))
        return QStringLiteral("null");
    return QStringLiteral("N/A");
}

} // namespace

QString genPrivateProfileBody(const OrderedMap<QString> &profile, const QString &issuer) {
    QStringList lines = documentPrefixes();
    // ":me" must stay a line of its own: editPrivateProfileBody() searches for exactly that line
    // when it has to add a property.
    lines << QString()
          << "pro:card a foaf:PersonalProfileDocument; foaf:maker :me; foaf:primaryTopic :me."
          << QString() << ":me";
    QStringList properties;
    properties << property("solid:oidcIssuer", iriRef(issuer))
               << property("a", "schema:Person, foaf:Person");
    for (const ProfileRow &row : profileRows) {
        if (QLatin1String(row.predicate) == QLatin1String("foaf:name"))
            properties << property("ldp:inbox", "inbox:")
                       << property("space:preferencesFile", "</settings/prefs.ttl>")
                       << property("space:storage", "n0:");
        properties << property(row.predicate, literal(profileValue(profile, row), row.date));
    }
    // The separator puts ";" after each property but the last, which gets the "." that ends the
    // statement.
    lines << properties.join(";\n") + ".";
    return lines.join('\n');
}

QString genPrivateProfileBody(const OrderedMap<QString> &profile,
                              const solid_oidc::AuthData &authData) {
    return genPrivateProfileBody(profile, accessTokenIssuer(authData.accessToken));
}

QString accessTokenIssuer(const QString &accessToken) {
    const std::optional<QJsonObject> claims = solid_oidc::decodeJwtClaims(accessToken);
    if (!claims)
        throw std::runtime_error("The access token cannot be decoded.");
    // toString() gives an empty text both for a missing claim and for one that is not a string, so
    // the check below covers the two cases.
    const QString issuer = claims->value("iss").toString();
    if (issuer.isEmpty())
        throw std::runtime_error("The access token has no issuer.");
    return issuer;
}

QString editPrivateProfileBody(const QString &storedBody, const QString &key,
                               const QString &value) {
    QStringList lines = storedBody.split(QLatin1Char('\n'));
    bool isProfileKey = false;
    // No early exit after a match, because a key can have more than one row; each pass works on
    // the lines the previous one left.
    for (const ProfileRow &row : profileRows) {
        if (QLatin1String(row.key) != key)
            continue;
        isProfileKey = true;
        // "    vcard:Address "...";" with the literal's escapes skipped over.
        const QRegularExpression line(
            QStringLiteral(R"re(^(\s+%1\s+)"(?:[^"\\]|\\.)*"(\^\^xsd:date)?(\s*[;.]\s*)$)re")
                .arg(QRegularExpression::escape(QLatin1String(row.predicate))));
        bool found = false;
        for (QString &text : lines) {
            const QRegularExpressionMatch m = line.match(text);
            if (!m.hasMatch())
                continue;
            // Indent, predicate and terminator are kept from the stored line. The old type suffix
            // is dropped, since literal() writes it anew when the row is a date.
            text = m.captured(1) + literal(value, row.date) + m.captured(3);
            found = true;
        }
        // A new line can always end in ";" because it goes directly below ":me", ahead of the
        // properties already there. The search wants the whole line to equal ":me", so an indented
        // one counts as absent.
        if (!found) {
            const qsizetype me = lines.indexOf(QStringLiteral(":me"));
            if (me < 0)
                throw std::runtime_error("The stored profile cannot be edited.");
            lines.insert(me + 1, property(row.predicate, literal(value, row.date)) + ";");
        }
    }
    // An unknown key returns the stored text without parsing it, so this path says nothing about
    // whether the text is valid.
    if (!isProfileKey)
        return storedBody;

    // Never hand back a document that lost its form or does not hold the value.
    const QString edited = lines.join('\n');
    try {
        const detail::ParsedTurtle doc(edited);
        for (const ProfileRow &row : profileRows) {
            if (QLatin1String(row.key) != key)
                continue;
            // The prefixed name is expanded to compare it with parsed statements: "vcard:Address"
            // becomes the vcard namespace followed by "Address".
            const QString predicate = QString::fromLatin1(row.predicate);
            const QString iri = (predicate.startsWith("foaf:") ? ns::foaf : ns::vcard) +
                                predicate.section(QLatin1Char(':'), 1);
            // Every statement of the value now holds the new text.
            QStringList held;
            for (const TextTriple &t : doc.statements()) {
                if (t.pre == iri)
                    held << t.obj;
            }
            // This catches values the line pattern missed. If one of two address statements was
            // laid out differently and kept its old text, the count is 1 against 2 and the edit is
            // refused.
            if (held.isEmpty() || held.count(value) != held.size())
                throw std::runtime_error("value not written");
        }
    } catch (const std::exception &) {
        // Parser errors and the mismatch above leave with the same message, so callers see one
        // kind of failure.
        throw std::runtime_error("The stored profile cannot be edited.");
    }
    return edited;
}

QString updatePrivateProfileBody(OrderedMap<QString> &profile, const QString &key,
                                 const QString &value, const QString &storedBody,
                                 const QString &issuer) {
    // Set first, because a body built from the map must include the new value. The map keeps it
    // even when the edit below throws.
    profile.insert(key, value);
    if (storedBody.isEmpty())
        return genPrivateProfileBody(profile, issuer);
    return editPrivateProfileBody(storedBody, key, value);
}

std::optional<QString> podAccountPatientId(const QString &accountName) {
    const QStringList entries =
        QString::fromUtf8(plovar::settings::podAccountTable).split(QLatin1Char(';'));
    for (const QString &entry : entries) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        // Entries have the form "name=id", parted by ";". Only the first "=" splits, so an id may
        // contain more of them; an entry without "=" or with nothing before it is skipped. The
        // comparison is case-sensitive, and the first match wins.
        if (equals > 0 && entry.left(equals).trimmed() == accountName)
            return entry.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

QString encryptedFileEnvelope(const QString &title, const QString &iv, const QString &cipher,
                              const QString &name) {
    return QStringList{
        detail::healthPrefixLines(),
        ":me",
        "    a foaf:PersonalProfileDocument;",
        property("terms:title", quoted(title)) + ";",
        property("sh-onto:ivz", quoted(iv)) + ";",
        property("sh-onto:encryptVal", quoted(cipher)) + ";",
        property("foaf:name", quoted(name)) + ".",
    }
        .join('\n');
}

QString genEncPrivateProfileFileBody(const QString &name) {
    return encryptedFileEnvelope("Personal Profile", QString(), QString(), name);
}

QString genMyCollectiveObsBody(const OrderedMap<QString> &history,
                               const OrderedMap<QString> &newValues, const QString &name) {
    QStringList lines = observationsTemplate().split(QLatin1Char('\n'));
    lines << QString() << ":me";
    // The history lines can all end in ";" since foaf:name follows and closes the statement.
    for (const auto &[key, joined] : observationHistories(history, newValues))
        lines << property(QLatin1String("vcard:") + key, quoted(joined)) + ";";
    lines << property("foaf:name", quoted(name)) + ".";
    return lines.join('\n');
}

OrderedMap<QString> observationHistories(const OrderedMap<QString> &history,
                                         const OrderedMap<QString> &newValues) {
    OrderedMap<QString> histories;
    for (const char *key :
         {"Height", "Weight", "WaistCircumference", "SmokingStatus", "TimeStamp"}) {
        const QString stored = history.value(QLatin1String(key));
        const QString added = newValues.value(QLatin1String(key));
        // With "170,171" stored and "172" added the result is "170,171,172". A missing new value
        // still adds the comma, so "170" becomes "170,".
        histories.insert(QLatin1String(key), stored.isEmpty() ? added : stored + "," + added);
    }
    return histories;
}

QString observationsTemplate() {
    QStringList lines = documentPrefixes();
    // There is no ":me" block yet; genMyCollectiveObsBody() appends it to these lines.
    lines << QString()
          << "pro:card a foaf:PersonalMedicareDocument; foaf:maker :me; foaf:primaryTopic :me.";
    return lines.join('\n');
}

QString bloodGlucoseTemplate() {
    // A separate prefix set from documentPrefixes(): "sdo" is the https form of the schema
    // namespace, whereas "schema" there is the http form.
    return QStringList{
        prefixLine("sh-data", ns::shData()), prefixLine("sh-onto", ns::shOnto()),
        prefixLine("rdf", ns::rdf),          prefixLine("owl", ns::owl),
        prefixLine("rdfs", ns::rdfs),        prefixLine("sdo", ns::schemaHttps),
        prefixLine("xsd", ns::xsd),
    }
        .join('\n');
}

} // namespace models
