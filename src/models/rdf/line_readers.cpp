// The line readers: values found by prefix labels and quoted strings.
#include "models/common/pod_error.h"
#include "models/main/namespaces.h"
#include "models/rdf/readers.h"
#include "rdf/turtle_access.h"

#include <rdf_graph/blank_out.h>
#include <rdf_graph/error.h>

#include <QUrl>

namespace models {

namespace {

// Never returns, so callers can use a value right after the check that guards it.
[[noreturn]] void malformed() {
    throw ReaderError(QStringLiteral("A line of the document is not in the expected form."));
}

// The text of the first double-quoted string at or after `from`, with its
// escapes decoded. A line without a closed string is malformed.
QString quotedValue(const QString &line, qsizetype from = 0) {
    const std::optional<QString> value =
        detail::readStringLiteral(line, line.indexOf(QLatin1Char('"'), from));
    if (!value)
        malformed();
    return *value;
}

// The last blank-separated token of the text before the line's first quote,
// without its prefix label: "    vcard:fn" and "<#me> vcard:fn" give "fn".
QString prefixedKey(const QString &line) {
    const qsizetype quote = line.indexOf(QLatin1Char('"'));
    // A line whose object is an IRI has no quote, so it ends the whole read with an error.
    if (quote < 0)
        malformed();
    const QStringList tokens = line.left(quote).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (tokens.isEmpty())
        malformed();
    const QString &token = tokens.last();
    // The first colon ends the label, so a local name that contains a colon itself is kept whole.
    const qsizetype colon = token.indexOf(QLatin1Char(':'));
    if (colon < 0)
        malformed();
    return token.mid(colon + 1);
}

// In a line written with full IRIs: the local name of the first IRI that
// starts with the namespace, and where that IRI ends.
QString fullIriKey(const QString &line, const QString &ns, qsizetype *end) {
    // If the namespace is absent, start is -1 and the second search means nothing; the check below
    // refuses the line either way.
    const qsizetype start = line.indexOf(ns);
    const qsizetype close = line.indexOf(QLatin1Char('>'), start);
    if (start < 0 || close < 0)
        malformed();
    *end = close + 1;
    // With the namespace "N#" and the line "<N#fn>", start is 1 and close is 5, so 5 - 1 - 2 = 2
    // characters are taken: "fn".
    return line.mid(start + ns.size(), close - start - ns.size());
}

// The label declared for the namespace IRI (token 1 of its "@prefix" line);
// the last declaration wins; "" when there is none.
QString labelFor(const QStringList &lines, const QString &namespaceIri) {
    // The angle brackets keep a longer IRI that merely begins with this namespace from matching.
    const QString needle = QLatin1Char('<') + namespaceIri + QLatin1Char('>');
    QString label;
    for (const QString &line : lines) {
        if (!line.contains(needle))
            continue;
        // Empty parts are kept, so exactly one blank must stand before the label. The label keeps
        // its colon: "vcard:" can be joined directly with "fn".
        const QStringList tokens = line.split(QLatin1Char(' '));
        if (tokens.size() < 2)
            malformed();
        label = tokens.at(1);
    }
    return label;
}

} // namespace

QStringList splitRdfLines(const QString &text) {
    QStringList result;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // ";" separates predicates, except inside a quoted string.
        qsizetype pieceStart = 0;
        // Starts afresh on each line, so a string that runs over several lines is not followed.
        bool inString = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            // Skips the escaped character, so that \" inside a string does not end it.
            if (inString && c == QLatin1Char('\\')) {
                ++i;
            } else if (c == QLatin1Char('"')) {
                inString = !inString;
            } else if (!inString && c == QLatin1Char(';')) {
                // The ";" itself is dropped: the line a "x;y"; b "z" gives the pieces a "x;y" and
                // b "z", the second with its leading blank.
                result.append(line.mid(pieceStart, i - pieceStart));
                pieceStart = i + 1;
            }
        }
        // The rest is added even when it is empty, so blank lines stay and a line ending in ";"
        // adds an empty piece.
        result.append(line.mid(pieceStart));
    }
    return result;
}

QString withoutBlankNodes(const QString &text) {
    // A text the graph library refuses comes back unchanged instead of raising an error.
    try {
        return QString::fromStdString(rdf::blankOutBlankNodes(text.toStdString()));
    } catch (const rdf::Error &) {
        return text;
    }
}

// ---- PodProfile --------------------------------------------------------------

PodProfile::PodProfile(QString rdfText, QString baseUrl)
    : m_rdfText(std::move(rdfText))
    , m_baseUrl(std::move(baseUrl)) {}

PrefixedLines PodProfile::dividePrvRdfData() const {
    PrefixedLines result;
    for (const QString &line : m_rdfText.split(QLatin1Char('\n'))) {
        if (!line.contains(QLatin1String("@prefix")))
            continue;
        const QStringList tokens = line.split(QLatin1Char(' '));
        if (tokens.size() < 3)
            malformed();
        // Both tokens are stored as written, the label with its colon and the IRI with its angle
        // brackets.
        result.prefixes.insert(tokens.at(1), tokens.at(2));
    }
    result.lines = splitRdfLines(m_rdfText);
    return result;
}

LabelledLines PodProfile::divideRdfData(const QString &text) {
    LabelledLines result;
    result.lines = splitRdfLines(text);
    result.vcardLabel = labelFor(result.lines, QLatin1String(ns::vcard));
    result.foafLabel = labelFor(result.lines, QLatin1String(ns::foaf));
    return result;
}

QString PodProfile::lastQuotedValue(const QString &needle) const {
    QString value;
    // The search does not stop at the first match, so the last matching line wins and "" means
    // none matched. Each matching line must hold a closed string, or the read fails.
    for (const QString &line : divideRdfData(m_rdfText).lines) {
        if (line.contains(needle))
            value = quotedValue(line);
    }
    return value;
}

QString PodProfile::getProfName() const {
    return lastQuotedValue(divideRdfData(m_rdfText).vcardLabel + QLatin1String("fn"));
}

QString PodProfile::getPersonalInfo(const QString &key) const {
    // The trailing blank makes the key match as a whole word: "tel" does not find
    // "vcard:telephone".
    return lastQuotedValue(divideRdfData(m_rdfText).vcardLabel + key + QLatin1Char(' '));
}

QString PodProfile::getProfPicture() const {
    const LabelledLines divided = divideRdfData(m_rdfText);
    // The address between the first "<" after the predicate and the ">" after it.
    auto iriAfter = [](const QString &line, const QString &predicate) {
        // Searching after the predicate passes over a subject on the same line: "<#me>
        // vcard:hasPhoto <me.png>" gives "me.png", not "#me".
        const qsizetype open =
            line.indexOf(QLatin1Char('<'), line.indexOf(predicate) + predicate.size());
        const qsizetype close = line.indexOf(QLatin1Char('>'), open);
        if (open < 0 || close < 0)
            malformed();
        return line.mid(open + 1, close - open - 1);
    };
    const QString hasPhoto = divided.vcardLabel + QLatin1String("hasPhoto");
    const QString img = divided.foafLabel + QLatin1String("img");
    QString photo;
    QString image;
    for (const QString &line : divided.lines) {
        if (line.contains(hasPhoto))
            photo = iriAfter(line, hasPhoto);
        if (line.contains(img))
            image = iriAfter(line, img);
    }
    // The vcard photo has priority; the foaf image counts only when there is no photo. With
    // neither, the result is "".
    QString picture = (!image.isEmpty() && photo.isEmpty()) ? image : photo;
    // The pod writes addresses inside the pod relative to the document.
    if (!picture.isEmpty() && !m_baseUrl.isEmpty() && QUrl(picture).isRelative())
        picture = QUrl(m_baseUrl).resolved(QUrl(picture)).toString();
    return picture;
}

// ---- HealthData --------------------------------------------------------------

HealthData::HealthData(QString rdfText)
    : m_rdfText(std::move(rdfText)) {}

SurveyLines HealthData::divideSurveyRdfData(const QString &text) {
    SurveyLines result;
    result.lines = splitRdfLines(text);
    result.vcardLabel = labelFor(result.lines, QLatin1String(ns::vcard));
    result.foafLabel = labelFor(result.lines, QLatin1String(ns::foaf));
    result.termsLabel = labelFor(result.lines, ns::termsPredicates());
    result.medicalLabel = labelFor(result.lines, ns::medicalPredicates());
    result.analyticLabel = labelFor(result.lines, ns::analyticPredicates());
    return result;
}

OrderedMap<QString> HealthData::getVcardInfo() const {
    OrderedMap<QString> map;
    const QString prefix = QStringLiteral("@prefix");
    // The presence of a prefix declaration chooses between the two notations. Both branches key
    // the map by local name, so callers need not know which one was used.
    if (m_rdfText.contains(prefix)) {
        const SurveyLines divided = divideSurveyRdfData(m_rdfText);
        const QString foafName = divided.foafLabel + QLatin1String("name");
        for (const QString &line : divided.lines) {
            // A declaration contains the label too but has no quoted string, so prefixedKey would
            // throw on it.
            if (line.contains(prefix))
                continue;
            if (line.contains(divided.vcardLabel) || line.contains(foafName))
                map.insert(prefixedKey(line), quotedValue(line));
        }
        return map;
    }
    const QString vcard = QLatin1String(ns::vcard);
    const QString foafName = QLatin1String(ns::foaf) + QLatin1String("name");
    // Lines are not split at ";" here, so a line gives at most one entry, and a vcard IRI goes
    // before a foaf name.
    for (const QString &line : m_rdfText.split(QLatin1Char('\n'))) {
        qsizetype end = 0;
        if (line.contains(vcard)) {
            const QString key = fullIriKey(line, vcard, &end);
            // Starts after the key's IRI, so a quote earlier in the line is not taken for the
            // value.
            map.insert(key, quotedValue(line, end));
        } else if (line.contains(foafName)) {
            // The fixed key equals what prefixedKey makes of "foaf:name" in the other notation.
            map.insert(QStringLiteral("name"), quotedValue(line, line.indexOf(foafName)));
        }
    }
    return map;
}

OrderedMap<QString> HealthData::getFileInfo() const {
    OrderedMap<QString> map;
    // Takes the text by value, because remove changes it in place.
    auto noBlanks = [](QString text) {
        return text.remove(QLatin1Char(' '));
    };
    const QString prefix = QStringLiteral("@prefix");
    if (m_rdfText.contains(prefix)) {
        const SurveyLines divided = divideSurveyRdfData(m_rdfText);
        for (const QString &line : divided.lines) {
            // This branch reads the medical namespace and the one below the consent namespace, so
            // the two notations cover different predicates.
            if (!line.contains(prefix) && line.contains(divided.medicalLabel))
                map.insert(prefixedKey(line), noBlanks(quotedValue(line)));
        }
        return map;
    }
    const QString consent = ns::consentPredicates();
    for (const QString &line : m_rdfText.split(QLatin1Char('\n'))) {
        if (!line.contains(consent))
            continue;
        qsizetype end = 0;
        const QString key = fullIriKey(line, consent, &end);
        // Only the outer white space goes here, while the branch above removes inner blanks too:
        // "a b " stays "a b" here but becomes "ab" there.
        map.insert(key, quotedValue(line, end).trimmed());
    }
    return map;
}

// ---- Text helpers ------------------------------------------------------------

QString divideDateTime(const QString &timeStamp, const QString &kind) {
    static const char *const months[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    const QStringList parts = timeStamp.split(QLatin1Char('T'));
    // These minimum lengths make the fixed positions below exist. Longer parts pass and their
    // extra characters are ignored.
    if (parts.size() < 2 || parts.at(0).size() < 8 || parts.at(1).size() < 6)
        throw ReaderError(QStringLiteral("The time stamp is not in the form yyyyMMddTHHmmss."));
    const QString &date = parts.at(0);
    const QString &time = parts.at(1);
    const QString month = date.mid(4, 2);
    // Only the twelve two-digit month texts name a month.
    bool ok = false;
    const int monthNumber = month.toInt(&ok);
    // toInt also accepts a sign, so "+5" would count as May without the digit test.
    if (!ok || month.size() != 2 || !month.at(0).isDigit() || monthNumber < 1 || monthNumber > 12)
        throw ReaderError(QStringLiteral("The time stamp names no month."));
    // "20240506T070809" gives "06 May 2024" and, below, "07:08:09". Day and clock digits are
    // copied without a range check.
    const QString dateText = date.mid(6, 2) + QLatin1Char(' ') +
                             QLatin1String(months[monthNumber - 1]) + QLatin1Char(' ') +
                             date.left(4);
    const QString timeText =
        time.left(2) + QLatin1Char(':') + time.mid(2, 2) + QLatin1Char(':') + time.mid(4, 2);
    // The kind is looked at last, so a bad month is an error even when only the time is wanted.
    if (kind == QLatin1String("date"))
        return dateText;
    if (kind == QLatin1String("time"))
        return timeText;
    if (kind == QLatin1String("datetime"))
        return dateText + QLatin1String(" at ") + timeText;
    throw ReaderError(QStringLiteral("wrong type given."));
}

QString getProfileName(const QString &webId) {
    QString rest = webId;
    rest.remove(QStringLiteral("/profile/card#me"));
    // A WebID ending in "/user/profile/card#me" gives "user". Without that ending, the result is
    // whatever follows the last "/".
    return rest.split(QLatin1Char('/')).last();
}

QString getFileName(const QString &path) {
    // A path without "/" comes back whole, and one ending in "/" gives "".
    return path.split(QLatin1Char('/')).last();
}

QString getBoolVal(const QString &text) {
    // The comparison is exact: "True", "1" and an empty text all give "No".
    return text == QLatin1String("true") ? QStringLiteral("Yes") : QStringLiteral("No");
}

} // namespace models
