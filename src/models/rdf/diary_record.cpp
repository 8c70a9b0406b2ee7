/*
 * Turns the food diary's answers into a Turtle record and reads such a record back.
 * buildDiaryRecord() brings frequency keys and purpose keys to one spelling with convertString(),
 * so that a purpose finds its intake, and derives each intake's subject from its label.
 * readDiaryRecord() goes the other way, but recognises an intake by its edible product alone and
 * returns the converted names, not the keys the form used. Both take their terms from one shared
 * DiaryTerms object.
 */
#include "models/rdf/diary_record.h"

#include "models/main/namespaces.h"
#include "models/main/record_ids.h"
#include "rdf/turtle_access.h"

#include <rdf_graph/graph.h>

#include <QRegularExpression>

namespace models {

namespace {

using detail::graphUtf8;

// The namespaces and terms of the record, made once.
struct DiaryTerms {
    // Members are initialized in the order they are declared, so the namespaces must stay above
    // the terms built from them.
    rdf::Namespace shData{graphUtf8(ns::shData())};
    rdf::Namespace shOnto{graphUtf8(ns::shOnto())};
    rdf::Namespace shOnto1{graphUtf8(ns::shOnto1())};
    rdf::Namespace shRdfs{ns::rdfs};

    rdf::URIRef patient = shOnto1.withAttr("Patient");
    rdf::URIRef healthDiaryEntry = shOnto1.withAttr("HealthDiaryEntry");
    rdf::URIRef edibleProductIntake = shOnto1.withAttr("EdibleProductIntake");
    rdf::URIRef hasHealthDiary = shOnto1.withAttr("hasHealthDiary");
    rdf::URIRef hasEdibleProductIntake = shOnto1.withAttr("hasEdibleProductIntake");
    rdf::URIRef edibleProduct = shOnto1.withAttr("edibleProduct");
    rdf::URIRef timesPerWeek = shOnto1.withAttr("timesPerWeek");
    rdf::URIRef medicalPurpose = shOnto1.withAttr("medicalPurpose");
    rdf::URIRef otherType = shOnto1.withAttr("otherType");
    rdf::URIRef recordTime = shOnto1.withAttr("recordTime");
    rdf::URIRef lastUpdatedTime = shOnto1.withAttr("lastUpdatedTime");
    rdf::URIRef label = shRdfs.withAttr("label");
    rdf::URIRef dataPatient =
        shData.withAttr(graphUtf8(QStringLiteral("Patient-") + sha1Digest(webIdComponent())));
    rdf::URIRef dataEntry = shData.withAttr("HealthDiaryEntry-12345");

    static const DiaryTerms &get() {
        // Made at the first call and kept for the run, so the patient's identifier is worked out
        // from webIdComponent() once.
        static const DiaryTerms terms;
        return terms;
    }
};

rdf::Literal text(const QString &value) {
    return rdf::Literal(graphUtf8(value), rdf::XSD::string());
}

// The label of an intake; its SHA-1 identifier is the intake's subject.
QString intakeLabel(const QString &recordTime, const QString &product) {
    // The time and the product are what set one label apart from another. The record stores this
    // text and its hash is the subject, so both must come from the same arguments.
    return QStringLiteral("EdibleProductIntake-HealthDiaryEntry-Patient-") + webIdComponent() +
           QLatin1Char('-') + recordTime + QLatin1Char('-') + product;
}

} // namespace

bool DiaryAnswers::isEmpty() const {
    // A purpose without a frequency already counts as an answer.
    return frequencies.isEmpty() && purposes.isEmpty() && mainlandOther.isEmpty() &&
           seaFoodOther.isEmpty() && fruitVegOther.isEmpty() && bushMedOther.isEmpty();
}

QString convertString(const QString &text) {
    static const QRegularExpression separators(QStringLiteral("[_ ]"));
    QStringList pieces = text.split(separators);
    for (QString &piece : pieces) {
        // Two separators in a row leave an empty piece, which is kept, so "a__b" gives "A__B".
        // Only a piece's first character is raised: "Wild Honey (sugar bag)" gives
        // "Wild_Honey_(sugar_Bag)", as the bracket takes that place.
        if (!piece.isEmpty())
            piece = piece.left(1).toUpper() + piece.mid(1).toLower();
    }
    return pieces.join(QLatin1Char('_'));
}

OrderedMap<QString> convertMap(const OrderedMap<OrderedMap<QString>> &purposes) {
    OrderedMap<QString> flat;
    for (const auto &[item, parts] : purposes) {
        // Gives the same spelling as converting a whole frequency key: item "green ants" with part
        // "abdomen" and the key "Green Ants_abdomen" both become "Green_Ants_Abdomen". An item
        // without parts adds nothing.
        for (const auto &[part, purpose] : parts)
            flat.insert(convertString(item) + QLatin1Char('_') + convertString(part), purpose);
    }
    return flat;
}

QString diaryRecordTime(const QDateTime &time) {
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString buildDiaryRecord(const DiaryAnswers &answers, const QString &recordTime) {
    const DiaryTerms &t = DiaryTerms::get();
    const OrderedMap<QString> purposes = convertMap(answers.purposes);

    rdf::Graph graph;
    graph.bind("sh-data", t.shData);
    graph.bind("sh-onto", t.shOnto);
    graph.bind("sh-onto1", t.shOnto1);

    // The entry links its frequency intakes first, so it opens the record.
    QList<rdf::URIRef> intakes;
    // Only the links are written in this pass; the subjects are kept in a list so that the later
    // pass can describe the same intakes without hashing again.
    for (const auto &[key, times] : answers.frequencies) {
        const QString product = convertString(key);
        intakes.append(t.shData.withAttr(graphUtf8(sha1Digest(intakeLabel(recordTime, product)))));
        graph.addTripleToGroups(t.dataEntry, t.hasEdibleProductIntake, intakes.last());
    }

    const rdf::Literal time(graphUtf8(recordTime), rdf::XSD::dateTimeStamp());
    graph.addTripleToGroups(t.dataPatient, rdf::RDF::type(), t.patient);
    graph.addTripleToGroups(t.dataPatient, t.hasHealthDiary, t.dataEntry);
    graph.addTripleToGroups(t.dataEntry, rdf::RDF::type(), t.healthDiaryEntry);
    graph.addTripleToGroups(t.dataEntry, t.label,
                            text(QStringLiteral("HealthDiaryEntry-") + webIdComponent() +
                                 QLatin1Char('-') + recordTime));
    graph.addTripleToGroups(t.dataEntry, t.lastUpdatedTime, time);
    graph.addTripleToGroups(t.dataEntry, t.recordTime, time);

    // Pairs each answer with its subject by position, so this loop must walk the same map in the
    // same order as the one that filled the list.
    qsizetype index = 0;
    for (const auto &[key, times] : answers.frequencies) {
        const QString product = convertString(key);
        const rdf::URIRef &intake = intakes.at(index++);
        graph.addNamedIndividualToGroups(intake);
        graph.addTripleToGroups(intake, rdf::RDF::type(), t.edibleProductIntake);
        graph.addTripleToGroups(intake, t.label, text(intakeLabel(recordTime, product)));
        graph.addTripleToGroups(intake, t.edibleProduct, t.shOnto1.withAttr(graphUtf8(product)));
        graph.addTripleToGroups(intake, t.timesPerWeek, text(times));
        // Purposes are looked up by converted product, so one whose key has no frequency gets no
        // triple.
        if (purposes.contains(product))
            graph.addTripleToGroups(intake, t.medicalPurpose, text(purposes.value(product)));
    }

    const std::pair<const char *, const QString *> others[] = {
        {"MainLand", &answers.mainlandOther},
        {"SeaFood", &answers.seaFoodOther},
        {"FruitVeg", &answers.fruitVegOther},
        {"BushMed", &answers.bushMedOther},
    };
    for (const auto &[category, other] : others) {
        // An empty section text gets no intake, so the reader returns no "Other" entry for that
        // section.
        if (other->isEmpty())
            continue;
        // Not passed through convertString(), which would turn "SeaFood-Other" into
        // "Seafood-other" and change the name that readers of the record meet.
        const QString product = QLatin1String(category) + QStringLiteral("-Other");
        const QString label = intakeLabel(recordTime, product);
        const rdf::URIRef intake = t.shData.withAttr(graphUtf8(sha1Digest(label)));
        graph.addTripleToGroups(intake, rdf::RDF::type(), t.edibleProductIntake);
        graph.addTripleToGroups(intake, t.label, text(label));
        graph.addTripleToGroups(intake, t.edibleProduct, t.shOnto1.withAttr(graphUtf8(product)));
        // These intakes carry their text here instead of times per week, and the entry does not
        // link to them. readDiaryRecord() still finds them because it goes through the subjects,
        // not the links.
        graph.addTripleToGroups(intake, t.otherType, text(*other));
    }

    // Must come after the last triple, since serializedText() returns what this call produced.
    graph.serialize();
    return QString::fromStdString(graph.serializedText());
}

QList<StoredIntake> readDiaryRecord(const QString &text) {
    const DiaryTerms &t = DiaryTerms::get();
    rdf::Graph graph;
    graph.parseTurtle(graphUtf8(text));
    const std::string_view productBase = t.shOnto1.ns();
    const auto textOf = [](const rdf::Term &term) {
        return QString::fromUtf8(term.value());
    };
    QList<StoredIntake> intakes;
    // Visits the patient and the entry too; they have no edible product, so the check at the end
    // of the loop drops them.
    for (const rdf::SubjectGroup &group : graph.groups()) {
        StoredIntake intake;
        for (const rdf::PredicateObjects &entry : group.predicates) {
            // Guards the front() call below, which needs at least one object.
            if (entry.objects.empty())
                continue;
            const rdf::Term &first = entry.objects.front();
            if (entry.predicate == t.edibleProduct) {
                std::string_view product = first.value();
                // Leaves the local name, such as "Turtle_Eggs". A product from another namespace
                // keeps its full IRI.
                if (product.starts_with(productBase))
                    product.remove_prefix(productBase.size());
                intake.product = QString::fromUtf8(product);
            } else if (entry.predicate == t.timesPerWeek) {
                // Keys that convert alike, such as "Turtle_eggs" and "Turtle_Eggs", share one
                // subject in a record, so all its values are collected; the other properties take
                // the first object.
                for (const rdf::Term &times : entry.objects)
                    intake.timesPerWeek.append(textOf(times));
            } else if (entry.predicate == t.medicalPurpose) {
                intake.purpose = textOf(first);
            } else if (entry.predicate == t.otherType) {
                intake.otherType = textOf(first);
            }
        }
        if (!intake.product.isEmpty())
            intakes.append(intake);
    }
    return intakes;
}

} // namespace models
