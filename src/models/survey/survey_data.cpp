#include "models/survey/survey_data.h"

#include "models/main/namespaces.h"
#include "models/rdf/readers.h"
#include "rdf/turtle_access.h"

#include <QRegularExpression>

#include <optional>

namespace models {

namespace {

const QString prefixWord = QStringLiteral("@prefix");

QStringList blankSeparated(QStringView text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.toString().split(blanks, Qt::SkipEmptyParts);
}

// The label that a line gives the namespace when it holds its IRI in angle
// brackets: the token ending in ":" just before the IRI, as in
// "@prefix survey: <...>.".
void takeLabel(const QString &line, const QString &iri, QString *label) {
    const qsizetype at = line.indexOf(QLatin1Char('<') + iri + QLatin1Char('>'));
    if (at < 0)
        return;
    const QStringList tokens = blankSeparated(QStringView(line).left(at));
    if (tokens.size() >= 2 && tokens.last().endsWith(QLatin1Char(':')))
        *label = tokens.last();
}

// A bare Turtle number or boolean, as the pod server writes typed values.
bool isBareValue(const QString &token) {
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+|\\d*\\.\\d+)([eE][+-]?\\d+)?$"));
    return token == QLatin1String("true") || token == QLatin1String("false") ||
           number.match(token).hasMatch();
}

struct PredicateValue {
    QString predicate; // the token as written
    QString value;
};

// The predicate token of an entry and the value after it.
std::optional<PredicateValue> predicateAndValue(const QString &entry) {
    const qsizetype quote = entry.indexOf(QLatin1Char('"'));
    if (quote >= 0) {
        const QStringList head = blankSeparated(QStringView(entry).left(quote));
        const std::optional<QString> value = detail::readStringLiteral(entry, quote);
        if (head.isEmpty() || !value)
            return std::nullopt;
        return PredicateValue{head.last(), *value};
    }
    QStringList tokens = blankSeparated(entry);
    if (tokens.size() < 2)
        return std::nullopt;
    QString value = tokens.takeLast();
    // The statement's own "." or an object list's "," may follow the value.
    while (value.endsWith(QLatin1Char('.')) || value.endsWith(QLatin1Char(',')))
        value.chop(1);
    if (!isBareValue(value))
        return std::nullopt;
    return PredicateValue{tokens.last(), value};
}

// The local name of a predicate token in the namespace: written with the
// namespace's label ("survey:tribe") or as a full IRI; "" for any other.
QString localName(const QString &token, const QString &label, const QString &iri) {
    if (!label.isEmpty() && token.startsWith(label))
        return token.mid(label.size());
    const QString open = QLatin1Char('<') + iri;
    if (token.startsWith(open) && token.endsWith(QLatin1Char('>')))
        return token.mid(open.size(), token.size() - open.size() - 1);
    return {};
}

// Calls take(predicate token, value) for every entry that gives a value.
template<typename Take>
void walkEntries(const QString &text, Take &&take) {
    const bool prefixed = text.contains(prefixWord);
    const SurveyDivision divided = SurveyData::divideSurveyRdfData(text);
    // The full-IRI form knows no labels.
    const SurveyDivision noLabels;
    const SurveyDivision &labels = prefixed ? divided : noLabels;
    for (const QString &entry : divided.entries) {
        if (const std::optional<PredicateValue> found = predicateAndValue(entry))
            take(labels, *found);
    }
}

} // namespace

SurveyData::SurveyData(QString text)
    : m_text(std::move(text))
    , m_readText(withoutBlankNodes(m_text)) {}

SurveyDivision SurveyData::divideSurveyRdfData(const QString &text) {
    SurveyDivision result;
    result.entries = splitRdfLines(text);
    const QString vcard = QLatin1String(ns::vcard);
    const QString foaf = QLatin1String(ns::foaf);
    const QString terms = ns::termsPredicates();
    const QString medical = ns::medicalPredicates();
    const QString survey = ns::surveyPredicates();
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        takeLabel(line, vcard, &result.vcardLabel);
        takeLabel(line, foaf, &result.foafLabel);
        takeLabel(line, terms, &result.termsLabel);
        takeLabel(line, medical, &result.medicalLabel);
        takeLabel(line, survey, &result.surveyLabel);
    }
    return result;
}

OrderedMap<QString> SurveyData::getSurveyInfo() const {
    OrderedMap<QString> answers;
    const QString survey = ns::surveyPredicates();
    walkEntries(m_readText, [&](const SurveyDivision &labels, const PredicateValue &found) {
        const QString key = localName(found.predicate, labels.surveyLabel, survey);
        if (!key.isEmpty())
            answers.insert(key, found.value);
    });
    return answers;
}

OrderedMap<QString> SurveyData::getVcardInfo() const {
    OrderedMap<QString> info;
    const QString vcard = QLatin1String(ns::vcard);
    const QString foaf = QLatin1String(ns::foaf);
    walkEntries(m_readText, [&](const SurveyDivision &labels, const PredicateValue &found) {
        const QString key = localName(found.predicate, labels.vcardLabel, vcard);
        if (!key.isEmpty())
            info.insert(key, found.value);
        else if (localName(found.predicate, labels.foafLabel, foaf) == QLatin1String("name"))
            info.insert(QStringLiteral("name"), found.value);
    });
    return info;
}

bool isPub(const QString &name) {
    static const QStringList publicNames = {
        QStringLiteral("tribe"),          QStringLiteral("contactMethod"),
        QStringLiteral("identity"),       QStringLiteral("healthRec"),
        QStringLiteral("contactFurther"), QStringLiteral("knowsFamilyName"),
        QStringLiteral("knowsSkinName"),
    };
    return publicNames.contains(name);
}

} // namespace models
