# The app's compiled-in settings. Each is a cache variable, so a build for
# another clinic changes them with -D on the cmake command line; they are
# written into one generated header, <plovar/settings.h>.

macro(plovar_setting name value doc)
    set(${name} "${value}" CACHE STRING "${doc}")
endmacro()

# --- Servers and namespaces -------------------------------------------------
plovar_setting(PLOVAR_DEFAULT_SOLID_SERVER "http://localhost:3000/"
    "Solid server preset in the login field (with its trailing /)")
plovar_setting(PLOVAR_CLIENT_NAMESPACE_BASE "https://plovar.example.org"
    "Web origin (no trailing /) under which the client's data and predicate namespaces live")
plovar_setting(PLOVAR_ONTOLOGY_NAMESPACE_BASE "https://ontology.plovar.example.org"
    "Web origin (no trailing /) under which the health ontology namespaces live")

# --- Login ------------------------------------------------------------------
plovar_setting(PLOVAR_REDIRECT_PORT "4400" "Loopback port of the login redirect listener")

# --- Pod --------------------------------------------------------------------
plovar_setting(PLOVAR_MAX_POD_FILE_MIB "64"
    "Largest answer (MiB) the app reads for a pod file; a larger one is refused")
# The two time limits are the defaults of run-time settings: set in the
# environment of the app, a variable of the same name holds instead.
plovar_setting(PLOVAR_TRANSFER_TIMEOUT_S "30"
    "Seconds a request may go without any data moving before it is given up")
plovar_setting(PLOVAR_REQUEST_TIMEOUT_S "600"
    "Seconds a request may take in all, however its data moves, before it is given up")

# --- Deployment tables --------------------------------------------------------
plovar_setting(PLOVAR_POD_ACCOUNT_TABLE
    "ava-nguyen=p10001;ben-carter=p10002;chloe-wong=p10003;daniel-reid=p10004;ella-brooks=p10005;finn-walsh=p10006;grace-kelly=p10007;harry-lim=p10008;isla-moore=p10009;jack-turner=p10010"
    "Pod account names (given-family, lower case) and their patient ids, as name=id pairs joined by ;")
plovar_setting(PLOVAR_LOCAL_LANGUAGE_ONE "Wenmara"
    "First local language offered by the first-run form (between English and Other)")
plovar_setting(PLOVAR_LOCAL_LANGUAGE_TWO "Talvuri"
    "Second local language offered by the first-run form")

# --- Web sites -----------------------------------------------------------------
plovar_setting(PLOVAR_CLIENT_SITE "https://www.plovar.example.org/"
    "Web site of the client health service (About dialog, login card image)")
plovar_setting(PLOVAR_COMMUNITY_SITE "https://community.plovar.example.org/"
    "Web site of the client's community (logos, About dialog)")
plovar_setting(PLOVAR_MAKER_SITE "https://apps.plovar.example.org/"
    "Web site of the app's maker (About dialog)")
plovar_setting(PLOVAR_CLIENT_SERVICE_NAME "the PLOVAR Community Health Service"
    "Link text naming the client health service in the About dialog")
plovar_setting(PLOVAR_MAKER_NAME "the PLOVAR Digital Health Team"
    "Link text naming the app's maker in the About dialog")
plovar_setting(PLOVAR_HEALTH_REFERENCE_PAGE "https://www.health.example.org/healthy-weight/bmi-and-waist"
    "Public health reference page on body-mass index and waist measures (dial hints)")

# --- Clinic sites and the web map ------------------------------------------------
plovar_setting(PLOVAR_MAIN_CLINIC_STREET_ADDRESS "1 Tarnel Road, Morvane"
    "Street address of the main clinic, in the short form given to the map search")
plovar_setting(PLOVAR_SECOND_SITE_STREET_ADDRESS "22 Corlin Street, Morvane"
    "Street address of the second clinic site, in the short form given to the map search")
plovar_setting(PLOVAR_WEB_MAP_BASE "https://www.google.com"
    "Base address (no trailing /) of the web map whose place search the address links open")

# --- The clinic (medical, home and consent pages) -------------------------------
plovar_setting(PLOVAR_CLINIC_PHONE_NUMBER "(08) 5550 0100"
    "The clinic's phone number (My Data tab's equipment card, next appointment card, trial dialog, consent page)")
plovar_setting(PLOVAR_CLINIC_SHORT_NAME "Morvane Health Clinic"
    "Short name of the clinic that the consent page asks the patient to call")
plovar_setting(PLOVAR_ETHICS_PROTOCOL_ID "PLV-HREC-2023-042"
    "Identifier of the project's ethics protocol, shown on the consent page")

# --- Home page ----------------------------------------------------------------
plovar_setting(PLOVAR_DEFAULT_PICTURE_URL "https://www.plovar.example.org/images/default-avatar.png"
    "Picture address kept in the profile when the WebID profile names none")
plovar_setting(PLOVAR_CLIENT_MAIL_DOMAIN "plovar.example.org"
    "Mail domain of the client health service (the example address of the e-mail edit)")
plovar_setting(PLOVAR_STAFF_TABLE
    "KTAYLOR=Dr Kira Taylor;MOSEI=Dr Malu Osei;JPARK=Dr Jun Park;RDIAZ=Dr Rosa Diaz;ABROWN=Dr Alan Brown;LNAIR=Dr Leela Nair;TWHITE=Nurse Tom White;SFORD=Nurse Sara Ford;HKIM=Dr Hana Kim"
    "Clinic staff ids as the clinic's record names them and their display names, as id=name pairs joined by ;")

# --- Food diary ---------------------------------------------------------------
plovar_setting(PLOVAR_DIARY_ONTOLOGY_NAMESPACE_BASE "https://ontologi.plovar.example.org"
    "Web origin (no trailing /) of the diary ontology namespace (prefix sh-onto1); stored diaries use it")


set(PLOVAR_SETTINGS_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/settings.h.in ${PLOVAR_SETTINGS_DIR}/plovar/settings.h @ONLY)
add_library(plovar_settings INTERFACE)
target_include_directories(plovar_settings INTERFACE ${PLOVAR_SETTINGS_DIR})
