/*
 * Connects the diary's sections with their fields in the app state and turns a stored record back
 * into answers and ticks. The accessors at the top map a section to its own getter or setter. For
 * a stored record, storedAnswers() matches each intake against the list of all questions without
 * touching the app state, and showStoredAnswers() then puts the result there. The matching relies
 * on the order of that list, which follows the sections, their initial items and the follow-up
 * questions.
 */
#include "screens/diary/diary_state.h"

#include <models/providers/app_state.h>

#include <algorithm>

namespace plovar::diary {

using models::AppState;
using models::OrderedMap;

const OrderedMap<bool> &itemsOf(SectionKind section) {
    const AppState &state = AppState::instance();
    switch (section) {
    case SectionKind::MainlandMeats:
        return state.mainlandMeats();
    case SectionKind::Seafood:
        return state.seafoodTypes();
    case SectionKind::FruitVeg:
        return state.fruitVegTypes();
    case SectionKind::BushMedicines:
        // Leaves the switch for the return below it, which gives the function a value on every
        // path; the other getters by section are built the same way.
        break;
    }
    return state.bushMedTypes();
}

void setItemsOf(SectionKind section, const OrderedMap<bool> &items) {
    AppState &state = AppState::instance();
    switch (section) {
    case SectionKind::MainlandMeats:
        return state.setMainlandMeats(items);
    case SectionKind::Seafood:
        return state.setSeafoodTypes(items);
    case SectionKind::FruitVeg:
        return state.setFruitVegTypes(items);
    case SectionKind::BushMedicines:
        return state.setBushMedTypes(items);
    }
}

QString otherOf(SectionKind section) {
    const AppState &state = AppState::instance();
    switch (section) {
    case SectionKind::MainlandMeats:
        return state.mainlandOther();
    case SectionKind::Seafood:
        return state.seaFoodOther();
    case SectionKind::FruitVeg:
        return state.fruitVegOther();
    case SectionKind::BushMedicines:
        break;
    }
    return state.bushMedOther();
}

void setOtherOf(SectionKind section, const QString &text) {
    AppState &state = AppState::instance();
    switch (section) {
    case SectionKind::MainlandMeats:
        return state.setMainlandOther(text);
    case SectionKind::Seafood:
        return state.setSeaFoodOther(text);
    case SectionKind::FruitVeg:
        return state.setFruitVegOther(text);
    case SectionKind::BushMedicines:
        return state.setBushMedOther(text);
    }
}

OrderedMap<bool> initialItemsOf(SectionKind section) {
    switch (section) {
    case SectionKind::MainlandMeats:
        return AppState::initialMainlandMeats();
    case SectionKind::Seafood:
        return AppState::initialSeafoodTypes();
    case SectionKind::FruitVeg:
        return AppState::initialFruitVegTypes();
    case SectionKind::BushMedicines:
        break;
    }
    return AppState::initialBushMedTypes();
}

namespace {

// One question of the form that stores a frequency.
struct Question {
    SectionKind section;
    QString item;
    QString name; // the item's lower-case name
    QString partWord;
    QString key; // its frequency key
    bool asksPurpose;
};

// Every frequency question of the form, in the form's order.
const QList<Question> &allQuestions() {
    // Built once and never changed afterwards, so storedAnswers() can keep pointers to its
    // elements.
    static const QList<Question> list = [] {
        QList<Question> questions;
        for (const Section &section : sections()) {
            // Goes over the initial items, not those in the app state, so the list does not depend
            // on what is ticked at the moment of the first call.
            for (const auto &[item, ticked] : initialItemsOf(section.kind)) {
                // "Other" holds free text and has no frequency question.
                if (item == QLatin1String(otherItem))
                    continue;
                const QString name = lowerCaseName(item);
                for (const FollowUpQuestion &q : followUpQuestions(name, section.kind))
                    questions.append({section.kind, item, name, q.partWord,
                                      frequencyKey(item, q.partWord), q.asksPurpose});
            }
        }
        return questions;
    }();
    return list;
}

// Points into the given answers, so the result is valid only as long as they are.
QString *otherTextOf(models::DiaryAnswers &answers, SectionKind section) {
    switch (section) {
    case SectionKind::MainlandMeats:
        return &answers.mainlandOther;
    case SectionKind::Seafood:
        return &answers.seaFoodOther;
    case SectionKind::FruitVeg:
        return &answers.fruitVegOther;
    case SectionKind::BushMedicines:
        break;
    }
    return &answers.bushMedOther;
}

} // namespace

// Each intake is either an "Other" text or a list of frequencies. For the latter, the questions
// whose keys convert to its product are gathered first, then one or more of them are chosen to
// receive the values. Ticks are collected along the way, so an item is ticked only if an answer
// was given back to it.
StoredAnswers storedAnswers(const QList<models::StoredIntake> &intakes) {
    StoredAnswers stored;
    const auto tick = [&](SectionKind section, const QString &item) {
        const std::pair<SectionKind, QString> entry{section, item};
        // One item can get answers from several intakes, such as its meat and its eggs, but is
        // listed once per section.
        if (!stored.ticked.contains(entry))
            stored.ticked.append(entry);
    };
    for (const models::StoredIntake &intake : intakes) {
        if (intake.product.endsWith(QLatin1String("-Other"))) {
            // Six is the length of "-Other", so "SeaFood-Other" leaves "SeaFood".
            const QString category = intake.product.chopped(6);
            for (const Section &section : sections()) {
                // An empty text neither ticks "Other" nor replaces a text taken from an earlier
                // intake.
                if (section.category == category && !intake.otherType.isEmpty()) {
                    *otherTextOf(stored.answers, section.kind) = intake.otherType;
                    tick(section.kind, QLatin1String(otherItem));
                }
            }
            continue;
        }
        // Without a frequency there is nothing to give back. This also guarantees that the first
        // value read below exists.
        if (intake.timesPerWeek.isEmpty())
            continue;
        // The keys that convert to the product, each with the question it belongs to.
        QList<const Question *> byKey;
        for (const Question &question : allQuestions()) {
            // The stored product is compared in converted form, as the conversion can make
            // different keys alike and is not undone here.
            if (models::convertString(question.key) != intake.product)
                continue;
            const auto same = std::find_if(byKey.begin(), byKey.end(), [&](const Question *q) {
                return q->key == question.key;
            });
            // A key shared by two sections takes one place in the list. With a stored purpose, the
            // question that asks for one replaces the earlier one in that place, so the order of
            // the keys stays the same. If "Dugong_juice" is asked under Seafood and BushMedicines,
            // an intake with a purpose goes to BushMedicines and one without stays with Seafood.
            const bool better = !intake.purpose.isEmpty() && question.asksPurpose;
            if (same == byKey.end())
                byKey.append(&question);
            else if (better && !(*same)->asksPurpose)
                *same = &question;
        }
        if (byKey.isEmpty())
            continue;
        QList<const Question *> chosen;
        if (intake.timesPerWeek.size() >= 2 && byKey.size() >= 2) {
            // The smaller count limits the pairs, so the index below stays within both lists. Two
            // values for "Flying fox_juice" and "Flying Fox_juice" go to the two keys in form
            // order.
            chosen = byKey.mid(0, std::min(byKey.size(), intake.timesPerWeek.size()));
        } else {
            const auto asking = std::find_if(byKey.begin(), byKey.end(),
                                             [](const Question *q) { return q->asksPurpose; });
            // A single question is chosen here, and it receives the first value.
            chosen = {!intake.purpose.isEmpty() && asking != byKey.end() ? *asking : byKey.first()};
        }
        for (qsizetype i = 0; i < chosen.size(); ++i) {
            const Question &question = *chosen.at(i);
            // The frequency is filed under the item as shown, but the purpose below under its
            // lower-case name and part word. "Flying fox" and "Flying Fox" thus have separate
            // frequencies and share one purpose per part.
            stored.answers.frequencies.insert(question.key, intake.timesPerWeek.at(i));
            tick(question.section, question.item);
            if (!intake.purpose.isEmpty() && question.asksPurpose)
                stored.answers.purposes[question.name].insert(question.partWord, intake.purpose);
        }
    }
    return stored;
}

void showStoredAnswers(const StoredAnswers &stored) {
    AppState &state = AppState::instance();
    for (const Section &section : sections()) {
        // Starting from the unticked items clears every tick that the record does not bear out.
        OrderedMap<bool> items = initialItemsOf(section.kind);
        for (const auto &[kind, item] : stored.ticked) {
            // The check keeps an item that the section does not list from being added to it.
            if (kind == section.kind && items.contains(item))
                items.insert(item, true);
        }
        setItemsOf(section.kind, items);
    }
    // Set even when empty, so that no answer held before, such as another patient's, remains
    // beside the stored ones.
    state.setSelectedFrequency(stored.answers.frequencies);
    state.setBushMedOption(stored.answers.purposes);
    state.setMainlandOther(stored.answers.mainlandOther);
    state.setSeaFoodOther(stored.answers.seaFoodOther);
    state.setFruitVegOther(stored.answers.fruitVegOther);
    state.setBushMedOther(stored.answers.bushMedOther);
}

} // namespace plovar::diary
