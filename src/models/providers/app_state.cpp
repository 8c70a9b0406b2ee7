/*
 * Keeps the values that screens share in one in-memory object, made on the first call of
 * instance(). The setters defined here hand their field and its change signal to update(), which
 * stores and emits when the value differs. The start values come from the field defaults in the
 * class, the initial maps and the profile keys. clearAccountValues() takes them from a freshly
 * built object and sends those with a signal out to the watchers, so that screens follow a logout
 * as they follow an edit.
 */
#include "models/providers/app_state.h"

#include <type_traits>

namespace models {

namespace {

// Replaces the value and tells the watchers, when it changed.
template<typename T, typename Signal>
void update(AppState *state, T &member, const T &value, Signal signal) {
    // An equal value ends here without a signal, so a watcher that writes the same value back does
    // not start a loop.
    if (member == value)
        return;
    // Stored before the signal goes out, so a directly connected slot that calls the getter
    // already reads the new value.
    member = value;
    // Chosen at compile time from the signal's parameters: settingTabIndexChanged(int) gets the
    // stored value, updateFilesChanged() gets nothing. A signal whose parameter cannot take the
    // field's type ends in the second branch and does not compile.
    if constexpr (std::is_invocable_v<Signal, AppState *, const T &>)
        (state->*signal)(member);
    else
        (state->*signal)();
}

OrderedMap<bool> unticked(std::initializer_list<const char *> items) {
    OrderedMap<bool> map;
    for (const char *item : items)
        map.insert(QString::fromUtf8(item), false);
    return map;
}

} // namespace

AppState::AppState(QObject *parent)
    : QObject(parent)
    , m_bushMedTypes(initialBushMedTypes())
    , m_fruitVegTypes(initialFruitVegTypes())
    , m_seafoodTypes(initialSeafoodTypes())
    , m_mainlandMeats(initialMainlandMeats()) {
    // Enters each key with an empty text, so the map has its full set of keys, in the order of
    // profDataKeys(), before a profile is read.
    for (const QString &key : profDataKeys())
        m_profData.insert(key, QString());
}

AppState &AppState::instance() {
    // Built once even if several threads race for the first call; as a QObject it belongs to the
    // thread that makes that call.
    static AppState state;
    return state;
}

void AppState::clearAccountValues() {
    // A second object with no watchers supplies the start values, so a changed default needs no
    // edit here. A new field does need its own line below, or its value outlives the logout.
    const AppState start;
    setSettingTabIndex(start.m_settingTabIndex);
    setMedicalTabIndex(start.m_medicalTabIndex);
    setLifestyleTabIndex(start.m_lifestyleTabIndex);
    // setUpdateFiles() would mark the listing as taken, so both fields are reset by hand. The flag
    // is tested too: after an empty listing the list equals its start value, yet
    // updateFilesListed() still goes from true to false and watchers must hear of it.
    if (m_updateFilesListed || m_updateFiles != start.m_updateFiles) {
        m_updateFilesListed = false;
        m_updateFiles = start.m_updateFiles;
        emit updateFilesChanged();
    }
    setMedicalDataInfo(start.m_medicalDataInfo);
    setSelectedFrequency(start.m_selectedFrequency);
    setBushMedOption(start.m_bushMedOption);
    setBushMedOther(start.m_bushMedOther);
    setFruitVegOther(start.m_fruitVegOther);
    setSeaFoodOther(start.m_seaFoodOther);
    setMainlandOther(start.m_mainlandOther);
    setBushMedTypes(start.m_bushMedTypes);
    setFruitVegTypes(start.m_fruitVegTypes);
    setSeafoodTypes(start.m_seafoodTypes);
    setMainlandMeats(start.m_mainlandMeats);
    m_diaryReadFor = start.m_diaryReadFor;
    setMissingDataShown(start.m_missingDataShown);
    setNextAppointAlert(start.m_nextAppointAlert);
    setShowHbA1cPercent(start.m_showHbA1cPercent);
    // Swaps in the start map as a whole, which drops keys added since then and restores the 23
    // empty ones.
    m_profData = start.m_profData;
    // Emptied last, so slots that run on the signals above still read the WebID of the account
    // being cleared.
    m_accountWebId.clear();
}

const QStringList &AppState::profDataKeys() {
    static const QStringList keys{"name",
                                  "picUrl",
                                  "dob",
                                  "occupation",
                                  "org",
                                  "loc",
                                  "gender",
                                  "bestContactPhone",
                                  "alternativeContactPhone",
                                  "aboriginalIdentify",
                                  "email",
                                  "language",
                                  "education",
                                  "maritalStatus",
                                  "address",
                                  "medicare",
                                  "pension",
                                  "healthcare",
                                  "medicareExpire",
                                  "healthcareExpire",
                                  "pensionExpire",
                                  "registeredCTG",
                                  "patientID"};
    return keys;
}

// The four food maps are independent even where names recur: "Yams" is also in the fruit and
// vegetable map and "Dugong" in the seafood map, each with its own tick.
OrderedMap<bool> AppState::initialBushMedTypes() {
    return unticked({"Flying Fox", "Dugong", "Green Ants", "Yams", "Wild Honey (sugar bag)",
                     "Noni fruit (burn mayee)", "Other"});
}

OrderedMap<bool> AppState::initialFruitVegTypes() {
    return unticked(
        {"Taro", "Cassava", "Yams", "Sweet Potatoes", "Noni Berries", "Bush Plums", "Other"});
}

OrderedMap<bool> AppState::initialSeafoodTypes() {
    return unticked({"Fish", "Crocodile", "Turtle", "Dugong", "Stingray", "Small Shellfish",
                     "Large Shellfish", "Mangrove Worm", "Pipi shells", "Octopus", "Other"});
}

OrderedMap<bool> AppState::initialMainlandMeats() {
    return unticked({"Wallaby", "Wild pig", "Possum", "Flying fox", "Porcupine", "Large bird",
                     "Small bird", "Other"});
}

void AppState::setSettingTabIndex(int index) {
    update(this, m_settingTabIndex, index, &AppState::settingTabIndexChanged);
}

void AppState::setMedicalTabIndex(int index) {
    update(this, m_medicalTabIndex, index, &AppState::medicalTabIndexChanged);
}

void AppState::setLifestyleTabIndex(int index) {
    update(this, m_lifestyleTabIndex, index, &AppState::lifestyleTabIndexChanged);
}

void AppState::setUpdateFiles(const ContainerList &list) {
    // Set before update() so that slots already see the listing as taken. A first listing that is
    // empty equals the stored list: the flag changes, but no signal follows.
    m_updateFilesListed = true;
    update(this, m_updateFiles, list, &AppState::updateFilesChanged);
}

void AppState::setMedicalDataInfo(const QVariantList &list) {
    update(this, m_medicalDataInfo, list, &AppState::medicalDataInfoChanged);
}

void AppState::appendMedicalDataInfo(const QVariant &value) {
    // Passing the resulting list to setMedicalDataInfo() afterwards emits nothing either, because
    // it then equals the stored one.
    m_medicalDataInfo.append(value);
}

void AppState::setSelectedFrequency(const OrderedMap<QString> &map) {
    update(this, m_selectedFrequency, map, &AppState::selectedFrequencyChanged);
}

void AppState::setBushMedOption(const OrderedMap<OrderedMap<QString>> &map) {
    update(this, m_bushMedOption, map, &AppState::bushMedOptionChanged);
}

void AppState::setBushMedOther(const QString &text) {
    update(this, m_bushMedOther, text, &AppState::bushMedOtherChanged);
}

void AppState::setFruitVegOther(const QString &text) {
    update(this, m_fruitVegOther, text, &AppState::fruitVegOtherChanged);
}

void AppState::setSeaFoodOther(const QString &text) {
    update(this, m_seaFoodOther, text, &AppState::seaFoodOtherChanged);
}

void AppState::setMainlandOther(const QString &text) {
    update(this, m_mainlandOther, text, &AppState::mainlandOtherChanged);
}

void AppState::setBushMedTypes(const OrderedMap<bool> &map) {
    update(this, m_bushMedTypes, map, &AppState::bushMedTypesChanged);
}

void AppState::setFruitVegTypes(const OrderedMap<bool> &map) {
    update(this, m_fruitVegTypes, map, &AppState::fruitVegTypesChanged);
}

void AppState::setSeafoodTypes(const OrderedMap<bool> &map) {
    update(this, m_seafoodTypes, map, &AppState::seafoodTypesChanged);
}

void AppState::setMainlandMeats(const OrderedMap<bool> &map) {
    update(this, m_mainlandMeats, map, &AppState::mainlandMeatsChanged);
}

void AppState::setMissingDataShown(bool shown) {
    update(this, m_missingDataShown, shown, &AppState::missingDataShownChanged);
}

void AppState::setNextAppointAlert(bool mayShow) {
    update(this, m_nextAppointAlert, mayShow, &AppState::nextAppointAlertChanged);
}

void AppState::setShowHbA1cPercent(bool percent) {
    update(this, m_showHbA1cPercent, percent, &AppState::showHbA1cPercentChanged);
}

} // namespace models
