#pragma once

// What the food diary asks: its four sections, the follow-up questions of a
// ticked item and the names made from an item. No widget here.

#include <QList>
#include <QString>
#include <QStringList>

namespace plovar::diary {

enum class SectionKind { MainlandMeats, Seafood, FruitVeg, BushMedicines };

struct Section {
    SectionKind kind;
    QString title;    // "What type of mainland meats?"
    QString category; // the record's category of its "Other" text: "MainLand", ...
};

// The four sections in screen order.
const QList<Section> &sections();

// The item everyone can tick to type what the list lacks.
inline constexpr const char *otherItem = "Other";

// The times per week a question offers, and the purposes of a bush medicine.
const QStringList &frequencies();
const QStringList &purposes();

// One question about a ticked item: its radio group of frequencies is stored
// under the frequency key of the item and the part word.
struct FollowUpQuestion {
    QString text;
    QString partWord;
    bool asksPurpose = false; // a purpose drop-down follows the frequencies

    bool operator==(const FollowUpQuestion &other) const = default;
};

// The questions about an item of a section, by its lower-case name, in the
// order they are asked.
QList<FollowUpQuestion> followUpQuestions(const QString &lowerCaseName, SectionKind section);

// The key of a frequency answer: the item as shown, "_" and the part word.
// Items that differ only in case ("Flying fox", "Flying Fox") get two keys;
// an item in two sections ("Dugong") shares its keys between them.
QString frequencyKey(const QString &item, const QString &partWord);

// The item's picture name: lower-cased, every blank replaced by "_"
// ("wild_honey_(sugar_bag)").
QString pictureName(const QString &item);
// The resource of the item's picture.
QString picturePath(const QString &item);
// The picture name with every "_" turned back into a blank: the name the
// questions and the purposes use ("wild honey (sugar bag)").
QString lowerCaseName(const QString &item);

// The example line under an item's name ("" for most items).
QString exampleSubTitle(const QString &item);
// Whether the item's name carries the marker of a traditional food.
bool hasTraditionalMarker(const QString &item);

} // namespace plovar::diary
