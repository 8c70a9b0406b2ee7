#include "screens/main/page_table.h"

#include "medical/medical_tabs.h"
#include "screens/lifestyle/lifestyle_tabs.h"
#include "screens/main/login_again_screen.h"
#include "screens/main/login_screen.h"
#include "screens/main/placeholder_page.h"
#include "screens/profile/initial_setup_screen.h"

namespace plovar {

namespace {

QWidget *placeholder(const QString &page) {
    const PageEntry &entry = findPage(page);
    return new PlaceholderPage(entry.screen, entry.title,
                               QStringLiteral("Page \"%1\": this screen is not part of this "
                                              "build yet.")
                                   .arg(page));
}

// The page screens of the later areas stand in as placeholders until they are built.
template<const char *Page>
QWidget *pageScreen(const MainScreenArgs &) {
    return placeholder(QString::fromLatin1(Page));
}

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

QWidget *lifestyleTabs(const MainScreenArgs &args) {
    return new LifestyleTabs(args.authData, args.webId, args.secureKeyObject);
}

QWidget *medicalTabs(const MainScreenArgs &args) {
    return new MedicalTabs(args.authData, args.webId, args.secureKeyObject);
}

QWidget *unknownPage(const MainScreenArgs &args) {
    return new PlaceholderPage(QStringLiteral("UnknownPage"), QStringLiteral("Unknown page"),
                               QStringLiteral("The app has no page called \"%1\".").arg(args.page));
}

} // namespace

const std::vector<PageEntry> &pageTable() {
    constexpr int unchanged = PageEntry::unchangedIndex;
    static const std::vector<PageEntry> table = {
        {home, "SurveyScreen", "Home", 0, true, pageScreen<home>},
        {healthdata, "MedicalTabs", "Medical", 1, true, medicalTabs},
        {lifestyle, "LifestyleTabs", "Lifestyle", 2, true, lifestyleTabs},
        {setting, "SettingScreen", "Privacy and settings", 3, true, pageScreen<setting>},
        {editProfile, "SurveyScreen", "Home", unchanged, true, pageScreen<editProfile>},
        {survey, "SurveyDataScreen", "Survey answers", unchanged, true, pageScreen<survey>},
        {editSurvey, "SurveyDataScreen", "Survey answers (edit)", unchanged, true,
         pageScreen<editSurvey>},
        {viewOtherResource, "SetPermissionScreen", "Shared resource", 3, true,
         pageScreen<viewOtherResource>},
        {showPermissionLog, "SetPermissionScreen", "Permission log", 3, true,
         pageScreen<showPermissionLog>},
        {initialSetup, "InitialSetupScreen", "First-run setup", unchanged, false,
         initialSetupScreen},
    };
    return table;
}

const PageEntry &findPage(const QString &name) {
    for (const PageEntry &entry : pageTable()) {
        if (entry.name == name)
            return entry;
    }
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

QWidget *makeLoginAgainScreen(const AuthDataPtr &authData, const QString &webId) {
    return new LoginAgainScreen(authData, webId);
}

} // namespace plovar
