#include "models/survey/survey_update.h"

#include "common/models_logging.h"
#include "common/pod_request.h"
#include "models/common/pod_error.h"
#include "models/common/pod_layout.h"
#include "models/common/rest_api.h"
#include "models/main/namespaces.h"
#include "models/rdf/readers.h"
#include "models/survey/survey_data.h"
#include "rdf/turtle_access.h"

#include <rdf_graph/error.h>
#include <rdf_graph/graph.h>

#include <memory>

namespace models {

using detail::guarded;

namespace {

const char *const unreplaceable =
    "Your survey answers could not be changed: the survey file does not hold them in the form "
    "this app writes. Nothing of this change was saved.";

QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

// A stored literal as a term of a SPARQL Update.
QString literalTerm(const rdf::Literal &literal) {
    QString term = detail::quoted(text(literal.value()));
    if (const std::optional<std::string_view> lang = literal.lang())
        return term + QLatin1Char('@') + text(*lang);
    const std::optional<rdf::URIRef> datatype = literal.datatype();
    if (datatype && text(datatype->value()) != QLatin1String(ns::xsd) + QLatin1String("string"))
        term += QStringLiteral("^^") + detail::iriRef(text(datatype->value()));
    return term;
}

// One survey file's share of an update, once it was read again.
struct FileWrite {
    QString url;
    QList<SurveyChange> changes;
    QByteArray etag;
    QString query;
};

// Checks the file as read again against the form and builds its update.
void planFileWrite(FileWrite &write, const VersionedText &read) {
    if (read.status != 200) {
        qCWarning(lcModels) << "could not read" << write.url << "for a write:" << read.status;
        throw PodError(QLatin1String(message::loadFailed));
    }
    write.etag = read.etag;
    const OrderedMap<QString> stored = SurveyData(read.text).getSurveyInfo();
    rdf::Graph graph;
    try {
        // The app never writes these files; the statements about blank nodes
        // and collections in them are left alone.
        graph.parseTurtle(read.text.toStdString(), write.url.toStdString(),
                          {.skipBlankNodeStatements = true});
    } catch (const rdf::Error &error) {
        qCWarning(lcModels) << write.url << "is not Turtle:" << error.what();
        throw PodError(QLatin1String(unreplaceable));
    }
    const QString subject = write.url + QStringLiteral("#me");
    QList<AnswerTerm> removed;
    QList<AnswerTerm> inserted;
    for (const SurveyChange &change : std::as_const(write.changes)) {
        const QString now = stored.value(change.attribute);
        const QString shown = change.yesNo ? getBoolVal(now) : now;
        if (shown != change.oldValue) {
            qCInfo(lcModels) << "the survey answer" << change.attribute << "was changed elsewhere";
            throw WriteConflict();
        }
        if (stored.contains(change.attribute)) {
            // The answer is replaced: every value it holds goes, each in the
            // form it is stored in, so that no second value stays behind.
            const rdf::URIRef predicate((ns::surveyPredicates() + change.attribute).toStdString());
            const qsizetype before = removed.size();
            for (const rdf::Term &object :
                 graph.resolvedObjects(rdf::URIRef(subject.toStdString()), predicate)) {
                if (object.isLiteral())
                    removed.append({change.attribute, literalTerm(object.toLiteral())});
            }
            if (removed.size() == before) {
                qCWarning(lcModels) << "the survey answer" << change.attribute << "of" << write.url
                                    << "is not a literal of" << subject;
                throw PodError(QLatin1String(unreplaceable));
            }
        }
        inserted.append(newAnswerTerm(change));
    }
    write.query = surveyUpdateQuery(subject, removed, inserted);
}

// Reads again and checks every file from `index` on, then writes them all.
QFuture<int> readFrom(std::shared_ptr<QList<FileWrite>> writes, qsizetype index,
                      const solid_oidc::AuthData &authData, const HttpTransport &transport);
QFuture<int> writeFrom(std::shared_ptr<QList<FileWrite>> writes, qsizetype index,
                       const solid_oidc::AuthData &authData, const HttpTransport &transport);

QFuture<int> readFrom(std::shared_ptr<QList<FileWrite>> writes, qsizetype index,
                      const solid_oidc::AuthData &authData, const HttpTransport &transport) {
    if (index == writes->size())
        return writeFrom(writes, 0, authData, transport);
    return fetchVersioned(authData, writes->at(index).url, transport)
        .then([writes, index, authData, transport](const VersionedText &read) {
            planFileWrite((*writes)[index], read);
            return readFrom(writes, index + 1, authData, transport);
        })
        .unwrap();
}

QFuture<int> writeFrom(std::shared_ptr<QList<FileWrite>> writes, qsizetype index,
                       const solid_oidc::AuthData &authData, const HttpTransport &transport) {
    if (index == writes->size()) {
        int count = 0;
        for (const FileWrite &write : std::as_const(*writes))
            count += int(write.changes.size());
        return QtFuture::makeReadyFuture(count);
    }
    const FileWrite &write = writes->at(index);
    return sendIfMatch(authData, "PATCH", write.url, "application/sparql-update", write.query,
                       write.etag, transport)
        .then([writes, index, authData, transport](const HttpReply &reply) {
            const QString &url = writes->at(index).url;
            if (reply.status != 200 && reply.status != 201 && reply.status != 205) {
                qCWarning(lcModels) << "the update of" << url << "was refused:" << reply.status;
                if (reply.status == 412)
                    throw WriteConflict();
                throw PodError(QLatin1String(message::writeFailed));
            }
            qCDebug(lcModels) << "survey answers written to" << url;
            return writeFrom(writes, index + 1, authData, transport);
        })
        .unwrap();
}

} // namespace

const std::vector<SurveyAttribute> &surveyAttributes() {
    static const std::vector<SurveyAttribute> attributes = {
        {"postCode", "postCode", false, false},
        {"tribe", "tribe", true, false},
        {"tribeIsland", "tribeIsland", false, false},
        {"contactMethod", "contactMethod", false, false},
        {"identity", "identity", true, false},
        {"connectHealthRecord", "healthRec", false, true},
        {"contactFurther", "contactFurther", false, true},
        {"knowsFamilyName", "knowsFamilyName", false, false},
        {"knowsSkinName", "knowsSkinName", false, false},
        {"inIsland", "stayedInIsland", false, false},
        {"durationInIsland", "durationInIsland", false, false},
        {"visitsToIsland", "numVisits", false, false},
        {"placeOfLiving", "placeOfLiving", false, false},
        {"knowTotem", "totem", false, false},
        {"firstLanguage", "firstLanguage", false, false},
        {"speakAboriginal", "speakAboriginal", false, false},
        {"confidentSpeak", "confidentSpeak", false, false},
        {"healthRating", "healthRate", false, false},
        {"numHealthVisits", "numHealthVisits", false, false},
        {"doneAboriginalHealthCheck", "abHealthCheck", false, false},
        {"worriedStolenChildren", "worriedStolenChildren", false, false},
        {"isStolen", "isStolen", false, false},
        {"surveyCompletion", "surveyCompletion", false, false},
    };
    return attributes;
}

QList<SurveyChange> planSurveyUpdate(const OrderedMap<AnswerEdit> &edits) {
    QList<SurveyChange> changes;
    for (const SurveyAttribute &attribute : surveyAttributes()) {
        if (!edits.contains(attribute.name)) {
            qCDebug(lcModels) << "Invalid attribute name" << attribute.name;
            continue;
        }
        const AnswerEdit edit = edits.value(attribute.name);
        if (edit.current.isEmpty() || edit.current == edit.initial)
            continue;
        QString stored = edit.current;
        if (attribute.yesNo)
            stored = QLatin1String(edit.current == QLatin1String("Yes") ? "true" : "false");
        changes.append({attribute.name, isPub(attribute.shortName), attribute.taggedEn,
                        attribute.yesNo, edit.initial, edit.current, stored});
    }
    return changes;
}

AnswerTerm newAnswerTerm(const SurveyChange &change) {
    QString term = detail::quoted(change.storedValue);
    if (change.taggedEn)
        term += QStringLiteral("@en");
    return {change.attribute, term};
}

QString surveyUpdateQuery(const QString &subject, const QList<AnswerTerm> &removed,
                          const QList<AnswerTerm> &inserted) {
    const QString head = detail::iriRef(subject) + QLatin1Char(' ');
    const auto block = [&](const char *keyword, const QList<AnswerTerm> &terms) {
        QString text = QLatin1String(keyword) + QStringLiteral(" {\n");
        for (const AnswerTerm &t : terms)
            text += head + detail::iriRef(ns::surveyPredicates() + t.attribute) + QLatin1Char(' ') +
                    t.term + QStringLiteral(" .\n");
        return text + QLatin1Char('}');
    };
    QStringList parts;
    if (!removed.isEmpty())
        parts.append(block("DELETE DATA", removed));
    if (!inserted.isEmpty())
        parts.append(block("INSERT DATA", inserted));
    return parts.join(QStringLiteral(";\n"));
}

QString surveyFileUrl(const QString &webId, bool isPublic) {
    return layout::podUrl(
        webId, QLatin1String(isPublic ? layout::surveyPublicPath : layout::surveyPrivatePath));
}

QFuture<int> updateSurveyAnswers(const solid_oidc::AuthData &authData, const QString &webId,
                                 const QList<SurveyChange> &changes,
                                 const HttpTransport &transport) {
    return guarded<int>([&] {
        auto writes = std::make_shared<QList<FileWrite>>();
        for (const bool isPublic : {false, true}) {
            FileWrite write{surveyFileUrl(webId, isPublic), {}, {}, {}};
            for (const SurveyChange &change : changes) {
                if (change.isPublic == isPublic)
                    write.changes.append(change);
            }
            if (!write.changes.isEmpty())
                writes->append(write);
        }
        return readFrom(writes, 0, authData, transport).then([](int count) {
            qCDebug(lcModels) << "Number of updates conducted:" << count;
            return count;
        });
    });
}

} // namespace models
