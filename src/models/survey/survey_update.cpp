/*
 * Turns the edits of the survey form into changes and writes them to the pod in two passes. The
 * first pass, readFrom, fetches each file concerned and has planFileWrite check it and fill in its
 * FileWrite. Only after the last file has passed does writeFrom start the second, sending one file
 * at a time through writeFile, as a PATCH of single answers or a PUT of a whole new file. Both
 * passes work on one shared list, so the version and text settled in the first are what the second
 * sends.
 */
#include "models/survey/survey_update.h"

#include "common/models_logging.h"
#include "common/pod_request.h"
#include "models/common/first_run_repair.h"
#include "models/common/initial_files.h"
#include "models/common/link_header.h"
#include "models/common/pod_error.h"
#include "models/common/pod_layout.h"
#include "models/common/rest_api.h"
#include "models/common/settled_write.h"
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

// Its last sentence holds because planFileWrite alone throws it, and that runs for every file
// before the first write is sent.
const char *const unreplaceable =
    "Your survey answers could not be changed: the survey file does not hold them in the form "
    "this app writes. Nothing of this change was saved.";

using detail::graphText;

// A stored literal as a term of a SPARQL Update.
QString literalTerm(const rdf::Literal &literal) {
    // The term has to match the stored literal exactly, tag and datatype included, because DELETE
    // DATA passes over a triple that is not in the file. An integer 2 has to be named as "2" with
    // its integer datatype; a plain "2" would leave the old value in place.
    QString term = detail::quoted(graphText(literal.value()));
    if (const std::optional<std::string_view> lang = literal.lang())
        return term + QLatin1Char('@') + graphText(*lang);
    const std::optional<rdf::URIRef> datatype = literal.datatype();
    // A plain literal already has the datatype xsd:string in RDF, so that one is not written out.
    if (datatype &&
        graphText(datatype->value()) != QLatin1String(ns::xsd) + QLatin1String("string"))
        term += QStringLiteral("^^") + detail::iriRef(graphText(datatype->value()));
    return term;
}

// One survey file's share of an update, once it was read again.
struct FileWrite {
    QString url;
    bool isPublic = false;
    QString webId; // the owner's
    QList<SurveyChange> changes;
    // The version that planFileWrite checked; a PATCH, or the PUT over a cut file, is sent on it.
    QByteArray etag;
    // Filled only for a file changed in place; a file that is made has its text in body instead.
    QString query;
    // A file that the read found missing is created with its answers
    // (body); the public one with an access list that lets anyone read it,
    // at aclUrl, unless it has one already. One that holds only the first
    // part of that body (what a cut upload of it left: the server keeps what
    // reached it) is made again whole, on the version read.
    bool missing = false;
    bool cut = false;
    bool makes() const { return missing || cut; }
    QString body;
    QString aclUrl;
};

// Checks the file as read again against the form and builds its update; a
// file that is not there holds no answers, and is made with them, as is one
// that a cut upload of them left.
void planFileWrite(FileWrite &write, const VersionedText &read) {
    write.missing = read.status == 404;
    if (read.status != 200 && !write.missing) {
        qCWarning(lcModels) << "could not read" << write.url << "for a write:" << read.status;
        throw PodError(QLatin1String(message::loadFailed));
    }
    write.etag = read.etag;
    // Built even for a file that will only be patched, since the test for a cut upload compares
    // the stored text with it. The test works because the same changes in the same order give the
    // same text.
    const QString made = newSurveyFileBody(write.changes);
    write.cut = !write.missing && isBrokenCopy(read.text.toUtf8(), made);
    if (write.cut)
        qCInfo(lcModels) << write.url << "holds the first part of this write only: made again";
    const bool makes = write.makes();
    // Two readings of the same text serve different ends: this map gives one text for each answer,
    // to compare with the form, while the graph gives all values of an answer with their tags and
    // datatypes, to delete them.
    const OrderedMap<QString> stored = SurveyData(read.text).getSurveyInfo();
    rdf::Graph graph;
    try {
        // The app never writes these files; the statements about blank nodes
        // and collections in them are left alone.
        if (!makes)
            graph.parseTurtle(read.text.toStdString(), write.url.toStdString(),
                              {.skipBlankNodeStatements = true});
    } catch (const rdf::Error &error) {
        qCWarning(lcModels) << write.url << "is not Turtle:" << error.what();
        throw PodError(QLatin1String(unreplaceable));
    }
    // The same subject that newSurveyFileBody writes as :me, as its empty prefix "#" resolves
    // against the address of the file.
    const QString subject = write.url + QStringLiteral("#me");
    QList<AnswerTerm> removed;
    QList<AnswerTerm> inserted;
    for (const SurveyChange &change : std::as_const(write.changes)) {
        const QString now = stored.value(change.attribute);
        // A Yes/No answer is stored as true or false, but oldValue is what the form showed, so the
        // stored text is brought into the shown form before the two are compared.
        const QString shown = change.yesNo ? getBoolVal(now) : now;
        if (shown != change.oldValue) {
            qCInfo(lcModels) << "the survey answer" << change.attribute << "was changed elsewhere";
            // One answer that differs stops the whole update, the other file's changes included,
            // since no write has been sent yet.
            throw WriteConflict();
        }
        if (!makes && stored.contains(change.attribute)) {
            // The answer is replaced: every value it holds goes, each in the
            // form it is stored in, so that no second value stays behind.
            const rdf::URIRef predicate((ns::surveyPredicates() + change.attribute).toStdString());
            // Remembers the length so that the check after the loop is about this answer alone. If
            // an earlier answer put 1 term in the list and this one adds none, the length is still
            // 1 and the update is refused; a test for an empty list would miss that.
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
    if (makes) {
        write.body = made;
        // Only a public file that is made gets this address. writeFile takes an empty one to mean
        // that there is no access list to write first.
        if (write.isPublic)
            write.aclUrl = aclAddress(read.link, write.url);
        return;
    }
    write.query = surveyUpdateQuery(subject, removed, inserted);
}

// Whether a survey file as read back holds every change of its write: each
// answer is exactly its new value.
bool holdsChanges(const FileWrite &write, const HttpReply &readBack) {
    if (readBack.status != 200)
        return false;
    rdf::Graph graph;
    try {
        graph.parseTurtle(readBack.body.toStdString(), write.url.toStdString());
    } catch (const rdf::Error &) {
        return false;
    }
    const rdf::URIRef subject((write.url + QStringLiteral("#me")).toStdString());
    for (const SurveyChange &change : write.changes) {
        const rdf::URIRef predicate((ns::surveyPredicates() + change.attribute).toStdString());
        const std::vector<rdf::Term> objects = graph.resolvedObjects(subject, predicate);
        // An old value left beside the new one counts as not written: with both "A" and "B" stored
        // there are two objects, and the answer is no.
        if (objects.size() != 1 || !objects.front().isLiteral())
            return false;
        const rdf::Literal literal = objects.front().toLiteral();
        const std::optional<std::string_view> lang = literal.lang();
        // The tag must agree both ways: an answer tagged en needs exactly that tag, and any other
        // answer must have none.
        if (graphText(literal.value()) != change.storedValue ||
            (change.taggedEn ? !lang || graphText(*lang) != QLatin1String("en") : lang.has_value()))
            return false;
    }
    return true;
}

// The write of one file, settled by the pod: its answers changed in place on
// the version read, or, for a file that was missing, the file made while it
// still is (a cut one: while it is the version read). The public file's
// access list comes first, so that once the file is there anyone may read
// it, as the survey page does.
QFuture<WriteOutcome> writeFile(const FileWrite &write, const solid_oidc::AuthData &authData,
                                const HttpTransport &transport) {
    // The write is copied into this and the other functions here, because they run later, when the
    // caller's reference need not be valid any more.
    const auto held = [write](const HttpReply &readBack) {
        return holdsChanges(write, readBack);
    };
    // Takes the version as an argument so that the same request serves both the send on the
    // version read and the one without a version.
    const auto patch = [authData, write, transport](const QByteArray &etag) {
        return sendIfMatch(authData, "PATCH", write.url, "application/sparql-update", write.query,
                           etag, transport);
    };
    if (!write.makes()) {
        PodWrite change{"PATCH",
                        write.url,
                        [patch, etag = write.etag] { return patch(etag); },
                        held,
                        Precondition::IfMatch,
                        write.etag};
        change.sendUnversioned = [patch] {
            return patch({});
        };
        return settleWrite(authData, change, transport);
    }
    PodWrite create{"PUT",
                    write.url,
                    [authData, write, transport] {
                        // The condition sent here and the Precondition given further down go by
                        // the same flag and must stay in step: a cut file is replaced on the
                        // version read, a missing one is made only while it is absent.
                        if (write.cut)
                            return sendIfMatch(authData, "PUT", write.url, "text/turtle",
                                               write.body, write.etag, transport);
                        return sendIfAbsent(authData, "PUT", write.url, "text/turtle", write.body,
                                            transport);
                    },
                    held,
                    write.cut ? Precondition::IfMatch : Precondition::IfNoneMatch,
                    write.etag};
    create.whole = write.body.toUtf8();
    // Only a cut file had a version when it was read; a missing one has none to leave out, so it
    // gets no such send.
    if (write.cut)
        create.sendUnversioned = [authData, write, transport] {
            return sendIfMatch(authData, "PUT", write.url, "text/turtle", write.body, {},
                               transport);
        };
    // A private file takes this way, as planFileWrite leaves its aclUrl empty.
    if (write.aclUrl.isEmpty())
        return settleWrite(authData, create, transport);
    // An access list that is there already (412) is kept as it is.
    const PodWrite acl{"PUT", write.aclUrl,
                       [authData, write, transport] {
                           return sendIfAbsent(authData, "PUT", write.aclUrl, "text/turtle",
                                               publicReadAcl(write.url, write.aclUrl, write.webId),
                                               transport);
                       },
                       isPresent(), Precondition::IfNoneMatch};
    return settleWrite(authData, acl, transport)
        .then([authData, create, transport, aclUrl = write.aclUrl](const WriteOutcome &outcome) {
            // The refusal is handed on as the outcome of the file itself, so writeFrom reports it
            // and the survey file is not made without its access list.
            if (!outcome.done) {
                qCWarning(lcModels)
                    << "the access list" << aclUrl << "was refused:" << outcome.status;
                return QtFuture::makeReadyFuture(outcome);
            }
            return settleWrite(authData, create, transport);
        })
        .unwrap();
}

// Reads again and checks every file from `index` on, then writes them all.
QFuture<int> readFrom(std::shared_ptr<QList<FileWrite>> writes, qsizetype index,
                      const solid_oidc::AuthData &authData, const HttpTransport &transport);
// Declared ahead because readFrom ends by calling it. Sends the files from index on and answers
// the number of changes in the whole list.
QFuture<int> writeFrom(std::shared_ptr<QList<FileWrite>> writes, qsizetype index,
                       const solid_oidc::AuthData &authData, const HttpTransport &transport);

QFuture<int> readFrom(std::shared_ptr<QList<FileWrite>> writes, qsizetype index,
                      const solid_oidc::AuthData &authData, const HttpTransport &transport) {
    // With two files the calls run with index 0, 1 and 2, and the last one starts the writes. An
    // empty list goes straight there and gives 0.
    if (index == writes->size())
        return writeFrom(writes, 0, authData, transport);
    return fetchVersioned(authData, writes->at(index).url, transport)
        .then([writes, index, authData, transport](const VersionedText &read) {
            // Fills in the list entry in place, where writeFrom finds it. A throw from here fails
            // the future, so neither the next read nor any write follows.
            planFileWrite((*writes)[index], read);
            return readFrom(writes, index + 1, authData, transport);
        })
        .unwrap();
}

QFuture<int> writeFrom(std::shared_ptr<QList<FileWrite>> writes, qsizetype index,
                       const solid_oidc::AuthData &authData, const HttpTransport &transport) {
    if (index == writes->size()) {
        // Counts answers, not files: 3 private changes and 1 public one give 4.
        int count = 0;
        for (const FileWrite &write : std::as_const(*writes))
            count += int(write.changes.size());
        return QtFuture::makeReadyFuture(count);
    }
    return writeFile(writes->at(index), authData, transport)
        .then([writes, index, authData, transport](const WriteOutcome &outcome) {
            const QString &url = writes->at(index).url;
            if (!outcome.done) {
                qCWarning(lcModels) << "the update of" << url << "was not done:" << outcome.status;
                // Ends the chain here: the files after this one are not sent, and those before it
                // stay as written.
                throwNotDone(outcome, message::writeFailed);
            }
            qCDebug(lcModels) << "survey answers written to" << url;
            return writeFrom(writes, index + 1, authData, transport);
        })
        .unwrap();
}

} // namespace

const std::vector<SurveyAttribute> &surveyAttributes() {
    // Each row gives the name, the short name, whether it is tagged en and whether it is a Yes/No
    // answer. The two names may differ: connectHealthRecord is the predicate, but isPub is asked
    // about healthRec. The list is built once and lives as long as the program, so the reference
    // handed out stays valid.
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
        // Emptying a field is no change: "Yes" turned into an empty text gives no entry, and the
        // stored answer stays.
        if (edit.current.isEmpty() || edit.current == edit.initial)
            continue;
        QString stored = edit.current;
        // Any text other than "Yes" is stored as false, not only "No".
        if (attribute.yesNo)
            stored = QLatin1String(edit.current == QLatin1String("Yes") ? "true" : "false");
        // The values are matched to the fields of SurveyChange by position. The last three are all
        // texts, so a swapped pair would still compile and spoil the comparison with the stored
        // answer.
        changes.append({attribute.name, isPub(attribute.shortName), attribute.taggedEn,
                        attribute.yesNo, edit.initial, edit.current, stored});
    }
    return changes;
}

AnswerTerm newAnswerTerm(const SurveyChange &change) {
    // No datatype is ever added, so an answer stored as an integer 2 and changed to 3 becomes the
    // plain text "3".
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
    // The deletion must come first, as the operations of one request run in order. If an answer
    // holds "A" and "B" and is changed to "A", both are removed and "A" is added; the other way
    // round, the deletion would take the new "A" away too.
    QStringList parts;
    if (!removed.isEmpty())
        parts.append(block("DELETE DATA", removed));
    if (!inserted.isEmpty())
        parts.append(block("INSERT DATA", inserted));
    return parts.join(QStringLiteral(";\n"));
}

// Each answer closes the line before it with ";" and the end of the text adds the ".". One change
// of postCode to "0800" gives a type line ending in ";" and then the line survey:postCode "0800".
// with its full stop. Without changes only the type statement is left.
QString newSurveyFileBody(const QList<SurveyChange> &changes) {
    QStringList lines{detail::prefixLine(QString(), QStringLiteral("#")),
                      detail::prefixLine(QStringLiteral("foaf"), QLatin1String(ns::foaf)),
                      detail::prefixLine(QStringLiteral("survey"), ns::surveyPredicates()),
                      QString(),
                      QStringLiteral(":me"),
                      QStringLiteral("    a foaf:PersonalProfileDocument")};
    for (const SurveyChange &change : changes) {
        lines.last() += QLatin1Char(';');
        lines.append(QStringLiteral("    survey:") + change.attribute + QLatin1Char(' ') +
                     newAnswerTerm(change).term);
    }
    return lines.join(QLatin1Char('\n')) + QStringLiteral(".\n");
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
        // The order of this list is the order of the reads and of the writes: private, then
        // public.
        for (const bool isPublic : {false, true}) {
            FileWrite write;
            write.url = surveyFileUrl(webId, isPublic);
            write.isPublic = isPublic;
            write.webId = webId;
            for (const SurveyChange &change : changes) {
                if (change.isPublic == isPublic)
                    write.changes.append(change);
            }
            // A file without changes is neither read nor written, so planFileWrite can count on at
            // least one change and its query is not empty.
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
