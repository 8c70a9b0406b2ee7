/*
 * Holds the fixed wording of the food diary and derives the names and questions that belong to an
 * item from the name it is shown under. The section and answer lists are built at the first call
 * and handed out by reference. An item passes through lowerCaseName() first and the result picks
 * its questions, while frequencyKey(), exampleSubTitle() and hasTraditionalMarker() work on the
 * name as shown. The order of sections() and of the follow-up questions also decides which
 * question a stored answer goes to when several fit.
 */
#include "screens/diary/diary_questions.h"

namespace plovar::diary {

namespace {

// The foods whose other parts are asked about, by lower-case name.
const QStringList yamsSource{QStringLiteral("yams")};
// The lookups compare whole names with their case, so an entry has to be spelled exactly as
// lowerCaseName() returns it. Written as "Large bird", the entry would match nothing and the egg
// question would not be asked.
const QStringList doubleFoodSource{QStringLiteral("large bird"), QStringLiteral("small bird"),
                                   QStringLiteral("turtle")};
const QStringList juiceSource{QStringLiteral("flying fox"), QStringLiteral("dugong"),
                              QStringLiteral("noni fruit (burn mayee)")};
const QStringList oilSource{QStringLiteral("dugong")};
const QStringList abdomenSource{QStringLiteral("green ants")};
const QStringList teaSource{QStringLiteral("green ants")};
const QStringList honeySource{QStringLiteral("wild honey (sugar bag)")};
const QStringList multiFoodSource{QStringLiteral("turtle")};

} // namespace

const QList<Section> &sections() {
    // The category has to equal a stored product without its "-Other" ending: "MainLand-Other"
    // belongs to the first entry. With another spelling here, "Other" texts already stored would
    // no longer find their section.
    static const QList<Section> list{
        {SectionKind::MainlandMeats, QStringLiteral("What type of mainland meats?"),
         QStringLiteral("MainLand")},
        {SectionKind::Seafood, QStringLiteral("What types of seafood?"), QStringLiteral("SeaFood")},
        {SectionKind::FruitVeg, QStringLiteral("What types of fruits and vegetables?"),
         QStringLiteral("FruitVeg")},
        {SectionKind::BushMedicines, QStringLiteral("What types of bush medicines?"),
         QStringLiteral("BushMed")},
    };
    return list;
}

const QStringList &frequencies() {
    static const QStringList list{QStringLiteral("1 time per week"),
                                  QStringLiteral("2-3 times per week"),
                                  QStringLiteral("4 times per week")};
    return list;
}

const QStringList &purposes() {
    static const QStringList list{QStringLiteral("Prevention of Sickness"),
                                  QStringLiteral("Treatment")};
    return list;
}

// The checks are independent, so one item can collect several questions. "dugong" gets meat and
// juice under Seafood, without a purpose, but juice and oil under BushMedicines, both with one. A
// name in none of the lists gets the meat question alone, or no question at all under
// BushMedicines.
QList<FollowUpQuestion> followUpQuestions(const QString &name, SectionKind section) {
    const bool bush = section == SectionKind::BushMedicines;
    const QString often = QStringLiteral("How often do you have ");
    QList<FollowUpQuestion> questions;
    if (!bush)
        questions.append({often + QStringLiteral("the ") + name + u'?', QStringLiteral("meat")});
    if (bush && yamsSource.contains(name))
        questions.append(
            {often + QStringLiteral("the ") + name + u'?', QStringLiteral("yams"), true});
    if (doubleFoodSource.contains(name))
        questions.append({often + QStringLiteral("the ") + name + QStringLiteral(" eggs?"),
                          QStringLiteral("eggs"), bush});
    if (juiceSource.contains(name))
        questions.append(
            {often + QStringLiteral("the juice of ") + name + u'?', QStringLiteral("juice"), bush});
    if (bush && oilSource.contains(name))
        questions.append(
            {often + QStringLiteral("the oil of ") + name + u'?', QStringLiteral("oil"), true});
    if (abdomenSource.contains(name))
        questions.append({often + QStringLiteral("the abdomen of ") + name + u'?',
                          QStringLiteral("abdomen"), bush});
    if (teaSource.contains(name))
        questions.append({often + name + QStringLiteral(" tea?"), QStringLiteral("tea"), bush});
    // The two part words give two frequency keys, which keeps the answers for the honey and the
    // comb apart.
    if (honeySource.contains(name)) {
        questions.append(
            {often + QStringLiteral("the honey of sugar bag?"), QStringLiteral("honey"), bush});
        questions.append({often + QStringLiteral("the the honey comb of sugar bag?"),
                          QStringLiteral("honey-comb"), bush});
    }
    // The purpose flag stays at its default, so this question asks for no purpose even under
    // BushMedicines, where the egg question about the same turtle does.
    if (multiFoodSource.contains(name))
        questions.append(
            {often + QStringLiteral("the other part of ") + name + u'?', QStringLiteral("other")});
    return questions;
}

QString frequencyKey(const QString &item, const QString &partWord) {
    return item + u'_' + partWord;
}

QString pictureName(const QString &item) {
    return item.toLower().replace(u' ', u'_');
}

QString picturePath(const QString &item) {
    return QStringLiteral(":/assets/images/diary/") + pictureName(item) + QStringLiteral(".svg");
}

QString lowerCaseName(const QString &item) {
    // An underscore already present in the item becomes a blank too, since the way back cannot
    // tell it from a replaced one.
    return pictureName(item).replace(u'_', u' ');
}

QString exampleSubTitle(const QString &item) {
    // The comparison is case-sensitive and uses the shown name, so "Small bird" has an example
    // line and "small bird" has none.
    if (item == QLatin1String("Fish"))
        return QStringLiteral("Eg. Barramundi, Mangrove Jack, Bream, Flathead, Catfish, Mullet, "
                              "Tuna, Trout...");
    if (item == QLatin1String("Small Shellfish"))
        return QStringLiteral(
            "Eg. Cone shells, Oysters, Mud mussels, Abalone, Cockles, Periwinkles, Snails, "
            "Scollops, Cone shells (long muyu), Shrimps, Prawn, Sea urchins and Sea cucumbers...");
    if (item == QLatin1String("Small bird"))
        return QStringLiteral(
            "Eg. Brown Pigeon, Torres Strait Pigeon, Scrub Hen, Scrub Turkey, Magpie Geese...");
    if (item == QLatin1String("Large Shellfish"))
        return QStringLiteral("Eg. crayfish, lobsters, clam shell, crabs, yabbies...");
    if (item == QLatin1String("Large bird"))
        return QStringLiteral("Eg. cassowary, plains turkey...");
    return QString();
}

bool hasTraditionalMarker(const QString &item) {
    return item == QLatin1String("Fish") || item == QLatin1String("Crocodile") ||
           item == QLatin1String("Turtle");
}

} // namespace plovar::diary
