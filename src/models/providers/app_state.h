#pragma once

#include "models/common/container_list.h"
#include "models/common/ordered_map.h"

#include <QObject>
#include <QString>
#include <QVariantList>

namespace models {

// The app's shared state for the whole run: the values screens watch (each
// with its change signal) and the profile map. Nothing here is saved; a new
// start begins with the initial values.
//
// Setting a value that differs from the current one emits its signal. The
// profile map and appendMedicalDataInfo() change values in place and notify
// nobody: watchers see such changes when they next read.
class AppState : public QObject {
    Q_OBJECT
public:
    explicit AppState(QObject *parent = nullptr);

    // The one instance of the app, made on first use.
    static AppState &instance();

    // Every value back to its value at start (the signals of those that
    // change are emitted): nothing of one account outlives its logout.
    void clearAccountValues();

    int settingTabIndex() const { return m_settingTabIndex; }
    void setSettingTabIndex(int index);
    int medicalTabIndex() const { return m_medicalTabIndex; }
    void setMedicalTabIndex(int index);
    int lifestyleTabIndex() const { return m_lifestyleTabIndex; }
    void setLifestyleTabIndex(int index);

    // The listing of solid-health/updates/.
    const ContainerList &updateFiles() const { return m_updateFiles; }
    void setUpdateFiles(const ContainerList &list);
    // Whether the listing was ever taken (an empty one included).
    bool updateFilesListed() const { return m_updateFilesListed; }

    // The clinic record's three maps, once read.
    const QVariantList &medicalDataInfo() const { return m_medicalDataInfo; }
    void setMedicalDataInfo(const QVariantList &list);
    void appendMedicalDataInfo(const QVariant &value);

    // The food diary's answers.
    const OrderedMap<QString> &selectedFrequency() const { return m_selectedFrequency; }
    void setSelectedFrequency(const OrderedMap<QString> &map);
    const OrderedMap<OrderedMap<QString>> &bushMedOption() const { return m_bushMedOption; }
    void setBushMedOption(const OrderedMap<OrderedMap<QString>> &map);
    QString bushMedOther() const { return m_bushMedOther; }
    void setBushMedOther(const QString &text);
    QString fruitVegOther() const { return m_fruitVegOther; }
    void setFruitVegOther(const QString &text);
    QString seaFoodOther() const { return m_seaFoodOther; }
    void setSeaFoodOther(const QString &text);
    QString mainlandOther() const { return m_mainlandOther; }
    void setMainlandOther(const QString &text);
    const OrderedMap<bool> &bushMedTypes() const { return m_bushMedTypes; }
    void setBushMedTypes(const OrderedMap<bool> &map);
    const OrderedMap<bool> &fruitVegTypes() const { return m_fruitVegTypes; }
    void setFruitVegTypes(const OrderedMap<bool> &map);
    const OrderedMap<bool> &seafoodTypes() const { return m_seafoodTypes; }
    void setSeafoodTypes(const OrderedMap<bool> &map);
    const OrderedMap<bool> &mainlandMeats() const { return m_mainlandMeats; }
    void setMainlandMeats(const OrderedMap<bool> &map);

    // The WebID whose stored diary the answers above were last read from
    // ("" before the first read of the run).
    QString diaryReadFor() const { return m_diaryReadFor; }
    void setDiaryReadFor(const QString &webId) { m_diaryReadFor = webId; }

    bool missingDataShown() const { return m_missingDataShown; }
    void setMissingDataShown(bool shown);
    bool nextAppointAlert() const { return m_nextAppointAlert; }
    void setNextAppointAlert(bool mayShow);

    // The HbA1c chart's unit: percent when true, mmol/mol when false (the
    // start). Kept for the whole run, across visits of the charts page.
    bool showHbA1cPercent() const { return m_showHbA1cPercent; }
    void setShowHbA1cPercent(bool percent);

    // The WebID of the account whose values these are ("" when none logged
    // in since the start or the last logout). clearAccountValues empties it.
    const QString &accountWebId() const { return m_accountWebId; }
    void setAccountWebId(const QString &webId) { m_accountWebId = webId; }

    // The profile map: 23 keys in a fixed order, all empty at start.
    OrderedMap<QString> &profData() { return m_profData; }
    const OrderedMap<QString> &profData() const { return m_profData; }

    static const QStringList &profDataKeys();
    static OrderedMap<bool> initialBushMedTypes();
    static OrderedMap<bool> initialFruitVegTypes();
    static OrderedMap<bool> initialSeafoodTypes();
    static OrderedMap<bool> initialMainlandMeats();

signals:
    void settingTabIndexChanged(int index);
    void medicalTabIndexChanged(int index);
    void lifestyleTabIndexChanged(int index);
    void updateFilesChanged();
    void medicalDataInfoChanged();
    void selectedFrequencyChanged();
    void bushMedOptionChanged();
    void bushMedOtherChanged(const QString &text);
    void fruitVegOtherChanged(const QString &text);
    void seaFoodOtherChanged(const QString &text);
    void mainlandOtherChanged(const QString &text);
    void bushMedTypesChanged();
    void fruitVegTypesChanged();
    void seafoodTypesChanged();
    void mainlandMeatsChanged();
    void missingDataShownChanged(bool shown);
    void nextAppointAlertChanged(bool mayShow);
    void showHbA1cPercentChanged(bool percent);

private:
    int m_settingTabIndex = 0;
    int m_medicalTabIndex = 0;
    int m_lifestyleTabIndex = 0;
    ContainerList m_updateFiles;
    bool m_updateFilesListed = false;
    QVariantList m_medicalDataInfo;
    OrderedMap<QString> m_selectedFrequency;
    OrderedMap<OrderedMap<QString>> m_bushMedOption;
    QString m_bushMedOther;
    QString m_fruitVegOther;
    QString m_seaFoodOther;
    QString m_mainlandOther;
    OrderedMap<bool> m_bushMedTypes;
    OrderedMap<bool> m_fruitVegTypes;
    OrderedMap<bool> m_seafoodTypes;
    OrderedMap<bool> m_mainlandMeats;
    QString m_diaryReadFor;
    bool m_missingDataShown = false;
    bool m_nextAppointAlert = true;
    bool m_showHbA1cPercent = false;
    OrderedMap<QString> m_profData;
    QString m_accountWebId;
};

} // namespace models
