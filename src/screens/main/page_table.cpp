/*
 * Maps page names to the screens they open. The main screen's controller looks its entry up once
 * with findPage(), and the main screen later calls that entry's make function with its arguments;
 * small adapter functions pick from these what each screen's constructor takes. A name outside the
 * table gets an entry too, so a lookup has no failure to handle. The login screens are built by
 * functions of their own, as they have no page name.
 */
#include "screens/main/page_table.h"

#include "medical/medical_tabs.h"
#include "screens/lifestyle/lifestyle_tabs.h"
#include "screens/main/login_again_screen.h"
#include "screens/main/login_screen.h"
#include "screens/main/placeholder_page.h"
#include "screens/profile/initial_setup_screen.h"
#include "screens/settings/set_permission_screen.h"
#include "screens/settings/setting_screen.h"
#include "screens/survey/survey_data_screen.h"
#include "screens/survey/survey_screen.h"

namespace plovar {

namespace {

// The table and the makers share these constants, so a name compared in a maker cannot drift from
// its table entry.
constexpr char home[] = "home";
constexpr char healthdata[] = "healthdata";
constexpr char lifestyle[] = "lifestyle";
constexpr char setting[] = "setting";
constexpr char editProfile[] = "editProfile";
constexpr char survey[] = "survey";
constexpr char editSurvey[] = "editSurvey";
constexpr char viewOtherResource[] = "viewOtherResource";
constexpr char showPermissionLog[] = "showPermissionLog";
constexpr char initialSetup[] = "initialSetup";

QWidget *initialSetupScreen(const MainScreenArgs &args) {
    return new InitialSetupScreen(args.authData, args.webId, args.secureKeyObject);
}

// Serves two entries: "editSurvey" opens the answers in "edit" mode, "survey" in "view" mode.
QWidget *surveyDataScreen(const MainScreenArgs &args) {
    return new SurveyDataScreen(args.authData, args.webId,
                                args.page == QLatin1String(editSurvey) ? QStringLiteral("edit")
                                                                       : QStringLiteral("view"),
                                args.secureKeyObject);
}

// Gets the arguments whole, page name included, since "home" and "editProfile" both lead here.
QWidget *homeScreen(const MainScreenArgs &args) {
    return new SurveyScreen(args);
}

QWidget *lifestyleTabs(const MainScreenArgs &args) {
    return new LifestyleTabs(args.authData, args.webId, args.secureKeyObject);
}

QWidget *medicalTabs(const MainScreenArgs &args) {
    return new MedicalTabs(args.authData, args.webId, args.secureKeyObject);
}

// The bottom bar's move sets keyValid and rememberKey from its key check before this screen is
// made.
QWidget *settingScreen(const MainScreenArgs &args) {
    return new SettingScreen(args.authData, args.webId, args.keyValid, args.secureKeyObject,
                             args.rememberKey, args.keyAttemptFailed);
}

// No control leads to these two: "viewOtherResource" reads a shared resource
// by its address, "showPermissionLog" shows the permission log as a page.
QWidget *viewOtherResourceScreen(const MainScreenArgs &args) {
    return new SetPermissionScreen(args.authData, args.webId, QStringLiteral("view"),
                                   args.secureKeyObject);
}

QWidget *showPermissionLogScreen(const MainScreenArgs &args) {
    return new SetPermissionScreen(args.authData, args.webId, QStringLiteral("log"),
                                   args.secureKeyObject);
}

// Shows the name that was asked for, taken from the arguments because the fallback entry's own
// name is empty.
QWidget *unknownPage(const MainScreenArgs &args) {
    return new PlaceholderPage(QStringLiteral("UnknownPage"), QStringLiteral("Unknown page"),
                               QStringLiteral("The app has no page called \"%1\".").arg(args.page));
}

} // namespace

// Built at the first call and never changed after it, so references to its entries stay valid for
// the whole run; the controller keeps one.
const std::vector<PageEntry> &pageTable() {
    // Entries with this value have no bottom-bar item of their own. The two permission pages share
    // item 3 with "setting".
    constexpr int unchanged = PageEntry::unchangedIndex;
    static const std::vector<PageEntry> table = {
        {home, "SurveyScreen", "Home", 0, true, homeScreen},
        {healthdata, "MedicalTabs", "Medical", 1, true, medicalTabs},
        {lifestyle, "LifestyleTabs", "Lifestyle", 2, true, lifestyleTabs},
        {setting, "SettingScreen", "Privacy and settings", 3, true, settingScreen},
        {editProfile, "SurveyScreen", "Home", unchanged, true, homeScreen},
        {survey, "SurveyDataScreen", "Survey answers", unchanged, true, surveyDataScreen},
        {editSurvey, "SurveyDataScreen", "Survey answers (edit)", unchanged, true,
         surveyDataScreen},
        {viewOtherResource, "SetPermissionScreen", "Shared resource", 3, true,
         viewOtherResourceScreen},
        {showPermissionLog, "SetPermissionScreen", "Permission log", 3, true,
         showPermissionLogScreen},
        {initialSetup, "InitialSetupScreen", "First-run setup", unchanged, false,
         initialSetupScreen},
    };
    return table;
}

// The match is exact and case-sensitive: "home" finds the first entry, while "Home" or an empty
// name falls through to the unknown page.
const PageEntry &findPage(const QString &name) {
    for (const PageEntry &entry : pageTable()) {
        if (entry.name == name)
            return entry;
    }
    // Static like the table, because a reference to it is returned. Its menus are active, so the
    // patient can leave the page.
    static const PageEntry unknown{QString(),
                                   QStringLiteral("UnknownPage"),
                                   QStringLiteral("Unknown page"),
                                   PageEntry::unchangedIndex,
                                   true,
                                   unknownPage};
    return unknown;
}

QWidget *makeLoginScreen() {
    return new LoginScreen;
}

// Used in two ways: inside a main screen whose token has expired, and as a route of its own when a
// tap's key check was refused.
QWidget *makeLoginAgainScreen(const AuthDataPtr &authData, const QString &webId) {
    return new LoginAgainScreen(authData, webId);
}

} // namespace plovar
