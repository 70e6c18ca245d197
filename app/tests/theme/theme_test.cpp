// The three palettes against the design table, the theme choice, and the editor theme.
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <array>

#include "theme/EditorTheme.h"
#include "theme/Palette.h"
#include "theme/Theme.h"
#include "theme/ThemeMenu.h"
#include "theme/ThemeChoice.h"
#include "theme/SystemColorScheme.h"

namespace {

// One field of the palette with its expected red, green and blue in each of the three themes. The
// pointer to member lets a single loop read the same field from every palette, and the name
// appears only in failure messages.
struct Row {
    const char* name;
    QColor Palette::*field;
    std::array<int, 3> light, sepia, dark;
};

// The columns run light, sepia, dark. A field added to Palette needs a row here and a new count in
// the test below, which stops compiling otherwise.
const Row rows[] = {
        {"bg", &Palette::bg, {247, 248, 250}, {244, 236, 221}, {15, 14, 13}},
        {"bgSunken", &Palette::bgSunken, {238, 240, 243}, {239, 228, 208}, {20, 18, 16}},
        {"bgCanvas", &Palette::bgCanvas, {255, 255, 255}, {247, 240, 227}, {24, 22, 20}},
        {"surface", &Palette::surface, {255, 255, 255}, {251, 247, 239}, {28, 26, 24}},
        {"surfaceRaised", &Palette::surfaceRaised, {255, 255, 255}, {255, 253, 248}, {36, 33, 30}},
        {"border", &Palette::border, {227, 230, 235}, {226, 213, 191}, {42, 40, 38}},
        {"borderStrong", &Palette::borderStrong, {201, 206, 214}, {201, 182, 151}, {74, 68, 64}},
        {"ink", &Palette::ink, {17, 24, 39}, {42, 32, 25}, {232, 228, 223}},
        {"ink2", &Palette::ink2, {55, 65, 81}, {79, 65, 52}, {201, 194, 184}},
        {"muted", &Palette::muted, {107, 114, 128}, {107, 91, 74}, {154, 148, 141}},
        {"accent", &Palette::accent, {29, 78, 216}, {138, 90, 53}, {192, 138, 92}},
        {"accentInk", &Palette::accentInk, {255, 255, 255}, {255, 255, 255}, {26, 18, 12}},
        {"accentSoft", &Palette::accentSoft, {232, 239, 255}, {240, 228, 210}, {58, 42, 30}},
        {"link", &Palette::link, {30, 64, 175}, {122, 78, 45}, {212, 162, 122}},
        {"success", &Palette::success, {21, 128, 61}, {77, 107, 26}, {127, 201, 154}},
        {"successSoft", &Palette::successSoft, {236, 253, 243}, {236, 239, 214}, {21, 37, 28}},
        {"successBorder", &Palette::successBorder, {171, 239, 198}, {198, 210, 154}, {45, 74, 56}},
        {"successSolid", &Palette::successSolid, {21, 128, 61}, {95, 127, 34}, {63, 154, 100}},
        {"successInk", &Palette::successInk, {255, 255, 255}, {255, 255, 255}, {12, 26, 18}},
        {"warning", &Palette::warning, {180, 83, 9}, {138, 90, 0}, {240, 184, 98}},
        {"warningSoft", &Palette::warningSoft, {255, 250, 235}, {247, 231, 194}, {42, 32, 18}},
        {"warningBorder", &Palette::warningBorder, {254, 223, 137}, {227, 197, 132}, {79, 59, 28}},
        {"warningSolid", &Palette::warningSolid, {245, 158, 11}, {201, 138, 18}, {217, 154, 43}},
        {"warningInk", &Palette::warningInk, {31, 19, 0}, {36, 23, 10}, {26, 18, 6}},
        {"danger", &Palette::danger, {180, 35, 24}, {154, 44, 20}, {240, 138, 122}},
        {"dangerSoft", &Palette::dangerSoft, {254, 243, 242}, {246, 220, 207}, {46, 23, 20}},
        {"dangerBorder", &Palette::dangerBorder, {254, 205, 202}, {227, 168, 142}, {90, 42, 36}},
        {"dangerSolid", &Palette::dangerSolid, {217, 45, 32}, {180, 64, 31}, {216, 87, 74}},
        {"dangerInk", &Palette::dangerInk, {255, 255, 255}, {255, 255, 255}, {26, 10, 8}},
        {"info", &Palette::info, {3, 105, 161}, {47, 93, 124}, {130, 188, 232}},
        {"infoSoft", &Palette::infoSoft, {240, 249, 255}, {224, 232, 234}, {19, 33, 44}},
        {"infoBorder", &Palette::infoBorder, {185, 230, 254}, {169, 194, 207}, {38, 66, 90}},
        {"infoSolid", &Palette::infoSolid, {3, 105, 161}, {61, 115, 151}, {63, 134, 189}},
        {"infoInk", &Palette::infoInk, {255, 255, 255}, {255, 255, 255}, {10, 21, 32}},
        {"ai", &Palette::ai, {109, 40, 217}, {94, 74, 138}, {184, 162, 240}},
        {"aiSoft", &Palette::aiSoft, {245, 243, 255}, {233, 226, 238}, {33, 26, 51}},
        {"aiBorder", &Palette::aiBorder, {221, 214, 254}, {196, 182, 216}, {62, 50, 96}},
        {"aiSolid", &Palette::aiSolid, {124, 58, 237}, {111, 90, 159}, {138, 111, 214}},
        {"aiInk", &Palette::aiInk, {255, 255, 255}, {255, 255, 255}, {18, 12, 34}},
        {"chart1", &Palette::chart1, {29, 78, 216}, {138, 90, 53}, {192, 138, 92}},
        {"chart2", &Palette::chart2, {13, 148, 136}, {77, 107, 26}, {127, 201, 154}},
        {"chart3", &Palette::chart3, {217, 119, 6}, {47, 93, 124}, {130, 188, 232}},
        {"chart4", &Palette::chart4, {219, 39, 119}, {180, 64, 31}, {240, 138, 122}},
        {"chart5", &Palette::chart5, {124, 58, 237}, {111, 90, 159}, {184, 162, 240}},
        {"chart6", &Palette::chart6, {101, 163, 13}, {201, 138, 18}, {240, 184, 98}},
        {"hlSelected", &Palette::hlSelected, {253, 230, 138}, {240, 212, 155}, {107, 84, 32}},
        {"hlStyle", &Palette::hlStyle, {124, 58, 237}, {111, 90, 159}, {184, 162, 240}},
};

// The result is fully opaque, as the palette's colours are expected to be.
QColor rgb(const std::array<int, 3>& c) { return QColor::fromRgb(c[0], c[1], c[2]); }

}  // namespace

class ThemeTest : public QObject {
    Q_OBJECT
private slots:
    // Reads every field of all three palettes through the row's pointer, so a wrong value is
    // reported under the field's own name.
    void palettesMatchTheDesignTableFieldByField() {
        QCOMPARE(std::size(rows), size_t(47));
        // The size shows that the palette has room for 47 colours and nothing more. Together with
        // the row count it keeps a field from being added without a matching change here.
        static_assert(sizeof(Palette) == 47 * sizeof(QColor));
        for (const Row& row : rows) {
            // Each palette is paired with its column, so the checks below are written once for all
            // three.
            for (auto [palette, expected] : {std::pair{&Palette::light(), row.light}, std::pair{&Palette::sepia(), row.sepia},
                                             std::pair{&Palette::dark(), row.dark}}) {
                const QColor colour = palette->*row.field;
                // An RGB colour stays equal to itself converted to RGB; any other kind does not.
                QVERIFY2(colour.convertTo(QColor::Rgb) == colour, row.name);
                QVERIFY2(colour == rgb(expected), row.name);
                // A see-through colour would take on whatever lies under it and upset contrast
                // worked out from the palette.
                QCOMPARE(colour.alpha(), 255);
            }
        }
    }

    void eachPaletteIsBuiltOnceAndSharedValuesStaySeparateFields() {
        // Addresses are compared, not values: each call has to return the same object and not an
        // equal copy.
        QCOMPARE(&Palette::light(), &Palette::light());
        QCOMPARE(&Palette::dark(), &Palette::dark());
        // In the light palette chart1 and accent are both 29, 78, 216. Changing chart1 in a copy
        // must leave accent as it was, which shows that the two are separate fields with equal
        // values.
        Palette copy = Palette::light();
        copy.chart1 = Qt::red;
        QCOMPARE(copy.accent, Palette::light().accent);
        QVERIFY(copy != Palette::light());
    }

    // The choice travels as a plain number, so the enum need not be registered with Qt's type
    // system.
    void storedChoiceReadsOnlyExactRawValues_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("choice");
        QTest::newRow("system") << QString("system") << int(ThemeChoice::system);
        QTest::newRow("light") << QString("light") << int(ThemeChoice::light);
        QTest::newRow("sepia") << QString("sepia") << int(ThemeChoice::sepia);
        QTest::newRow("dark") << QString("dark") << int(ThemeChoice::dark);
        // From here on the values are near misses. Letter case and blanks count, and whatever is
        // not an exact match falls back to following the system.
        QTest::newRow("capital Sepia") << QString("Sepia") << int(ThemeChoice::system);
        QTest::newRow("empty") << QString("") << int(ThemeChoice::system);
        QTest::newRow("trailing blank") << QString("dark ") << int(ThemeChoice::system);
    }
    void storedChoiceReadsOnlyExactRawValues() {
        QFETCH(QString, raw);
        QFETCH(int, choice);
        QCOMPARE(int(themechoice::fromRawValue(raw)), choice);
    }

    // The first argument is the user's choice and the second the system's scheme, which matters
    // only when the choice is to follow the system.
    void choiceGivesPaletteSchemeAndEditorTheme() {
        using themechoice::editorThemeName;
        using themechoice::palette;
        using themechoice::preferredColorScheme;
        // Comparing addresses shows that the shared palettes themselves are handed out, not
        // copies.
        QCOMPARE(&palette(ThemeChoice::system, ColorScheme::light), &Palette::light());
        QCOMPARE(&palette(ThemeChoice::system, ColorScheme::dark), &Palette::dark());
        // Sepia on a dark system stays sepia: an explicit choice overrides the system.
        QCOMPARE(&palette(ThemeChoice::sepia, ColorScheme::dark), &Palette::sepia());
        QCOMPARE(&palette(ThemeChoice::light, ColorScheme::dark), &Palette::light());
        QCOMPARE(&palette(ThemeChoice::dark, ColorScheme::light), &Palette::dark());
        // Following the system means having no preference, which is an empty value and not a
        // scheme of its own.
        QVERIFY(!preferredColorScheme(ThemeChoice::system));
        // Sepia is a light theme where only light and dark are known.
        QCOMPARE(*preferredColorScheme(ThemeChoice::sepia), ColorScheme::light);
        QCOMPARE(*preferredColorScheme(ThemeChoice::dark), ColorScheme::dark);
        QCOMPARE(editorThemeName(ThemeChoice::system, ColorScheme::dark), QString("dark"));
        QCOMPARE(editorThemeName(ThemeChoice::system, ColorScheme::light), QString("light"));
        QCOMPARE(editorThemeName(ThemeChoice::sepia, ColorScheme::dark), QString("sepia"));
        QStringList titles;
        for (ThemeChoice choice : themechoice::allCases) titles << themechoice::title(choice);
        // The order counts as well as the wording, since the theme menu is expected to list the
        // same titles in the same order.
        QCOMPARE(titles, QStringList({"System", "Light", "Sepia", "Dark"}));
    }

    // Follows one choice from the stored value to the application's palette, then repeats it to
    // show that an unchanged choice has no effect.
    void themeObjectStoresTheChoiceAndRecolours() {
        QTemporaryDir folder;
        QSettings preferences(folder.filePath("preferences.ini"), QSettings::IniFormat);
        // The capital letter makes this an unknown value, so the theme has to start by following
        // the system and not as dark.
        preferences.setValue("theme", "Dark");
        SystemColorScheme system;
        Theme theme(preferences, system);
        QCOMPARE(theme.choice(), ThemeChoice::system);
        // Code without a Theme at hand reads this function, so it has to agree with the object
        // from construction on.
        QCOMPARE(currentPalette(), theme.palette());
        // The spy starts after construction, so it counts only what setChoice causes.
        QSignalSpy changed(&theme, &Theme::changed);
        theme.setChoice(ThemeChoice::sepia);
        QCOMPARE(preferences.value("theme").toString(), QString("sepia"));
        QCOMPARE(theme.palette(), Palette::sepia());
        QCOMPARE(theme.colorScheme(), ColorScheme::light);
        // Qt's own palette has to follow too, since standard widgets take their colours from it.
        QCOMPARE(qApp->palette().color(QPalette::Window), Palette::sepia().bg);
        QCOMPARE(qApp->palette().color(QPalette::Highlight), Palette::sepia().accent);
        // Pending writes go to disk first. Otherwise the later sync could bring the file back with
        // the first choice, and its presence would say nothing about the second call.
        preferences.sync();
        QVERIFY(QFile::remove(preferences.fileName()));
        theme.setChoice(ThemeChoice::sepia);
        // Two calls with the same choice give one signal, so listeners are not made to redraw for
        // nothing.
        QCOMPARE(changed.count(), 1);
        // Confirming the stored choice writes nothing.
        preferences.sync();
        QVERIFY(!QFile::exists(preferences.fileName()));
    }

    void themeMenuListsTheFourChoicesAndStoresThePickedOne() {
        QTemporaryDir folder;
        QSettings preferences(folder.filePath("preferences.ini"), QSettings::IniFormat);
        preferences.setValue("theme", "light");
        SystemColorScheme system;
        Theme theme(preferences, system);
        ThemeMenu menu(theme);
        QCOMPARE(menu.objectName(), QString("manuscript-theme"));
        QCOMPARE(menu.accessibleName(), QString("Theme"));
        QCOMPARE(menu.toolTip(), QString("Theme"));
        QStringList titles;
        QAction* dark = nullptr;
        for (QAction* item : menu.menu()->actions()) {
            // Separators are actions too, but have no title and no check mark.
            if (item->isSeparator()) continue;
            titles << item->text();
            if (item->text() == "Dark") dark = item;
        }
        QCOMPARE(titles, QStringList({"System", "Light", "Sepia", "Dark"}));
        // Sends the signal that opening the menu would send, so marks brought up to date at that
        // moment are current without a window on screen.
        emit menu.menu()->aboutToShow();
        for (QAction* item : menu.menu()->actions())
            if (!item->isSeparator()) QCOMPARE(item->isChecked(), item->text() == "Light");
        // Does what a click on the item does. Both the live theme and the stored value have to
        // change, in the lower-case form that is read back at the next start.
        dark->trigger();
        QCOMPARE(theme.choice(), ThemeChoice::dark);
        QCOMPARE(preferences.value("theme").toString(), QString("dark"));
    }

    // The portal's answer is a number: 1 prefers dark, 2 prefers light and 0 states no preference.
    // With no preference the result is empty, which leaves room for judging by the window colour
    // instead.
    void systemSchemeFollowsThePortalElseTheWindowColour() {
        QCOMPARE(SystemColorScheme::fromPortalValue(1), std::optional(ColorScheme::dark));
        QCOMPARE(SystemColorScheme::fromPortalValue(2), std::optional(ColorScheme::light));
        QVERIFY(!SystemColorScheme::fromPortalValue(0));
        // A window of dark grey, 30 of 255, means a dark desktop, and one of 239 a light one.
        QCOMPARE(SystemColorScheme::fromWindowColor(QColor(30, 30, 30)), ColorScheme::dark);
        QCOMPARE(SystemColorScheme::fromWindowColor(QColor(239, 239, 239)), ColorScheme::light);
    }

    void editorThemeNamedPicksOnlyExactNames() {
        // Case counts here as well, and unknown or empty names get the light theme. "system" is
        // among them because it is a choice and not an editor theme; editorThemeName() has to turn
        // it into a real name first.
        for (const char* name : {"Sepia", "system", "", "DARK", "light"}) {
            const EditorTheme theme = EditorTheme::named(name);
            QCOMPARE(theme.name, QString("light"));
            QCOMPARE(theme.background, Palette::light().bgCanvas);
        }
        const EditorTheme sepia = EditorTheme::named("sepia");
        // The expected colours here are palette values from the table above. This one is sepia
        // ink, and the rule below it is the sepia border.
        QCOMPARE(sepia.ink, QColor(42, 32, 25));
        QCOMPARE(sepia.rule, QColor(226, 213, 191));
        const EditorTheme dark = EditorTheme::named("dark");
        QCOMPARE(dark.name, QString("dark"));
        QCOMPARE(dark.highlight, QColor(107, 84, 32));
        QCOMPARE(dark.link, QColor(212, 162, 122));
        // Here rgb() leaves the opacity out, so the colour, the dark warning border, is checked
        // apart from it.
        QCOMPARE(dark.commentTint.rgb(), QColor(79, 59, 28).rgb());
        // QColor keeps alpha as a whole number, so 0.7 comes back slightly off and needs a
        // tolerance.
        QVERIFY(qAbs(dark.commentTint.alphaF() - 0.7) < 0.001);
        QCOMPARE(dark.muted, QColor(154, 148, 141));
    }

    void fontsAreCachedPerFamilySizeAndStyle() {
        const EditorTheme theme = EditorTheme::named("light");
        QCOMPARE(theme.bodyFont.pixelSize(), 18);
        QVERIFY(!theme.bodyFont.bold() && !theme.bodyFont.italic());
        // The same address twice means that the second call found the first font and built nothing
        // new.
        QCOMPARE(&EditorTheme::serif(false, false, 18), &EditorTheme::serif(false, false, 18));
        // Bold and italic each have to be part of the key, or text in one style would come out in
        // another.
        QVERIFY(&EditorTheme::serif(true, false, 18) != &EditorTheme::serif(false, false, 18));
        QVERIFY(&EditorTheme::serif(false, true, 18) != &EditorTheme::serif(false, false, 18));
        const QFont& plainMono = EditorTheme::mono(false, false, 18);
        // The monospaced face is two pixels smaller than the size asked for: 18 gives 16, and 20
        // below gives 18.
        QCOMPARE(plainMono.pixelSize(), 16);
        QCOMPARE(plainMono.weight(), QFont::Normal);
        // The first font is still held by reference and measured further down, so adding another
        // to the cache must not move it.
        const QFont& strongMono = EditorTheme::mono(true, true, 20);
        QCOMPARE(strongMono.pixelSize(), 18);
        QVERIFY(strongMono.bold() && strongMono.italic());
        // Measured, not asked of the font system: some monospaced faces lack its spacing flag.
        const QFontMetricsF metrics(plainMono);
        for (const char* letter : {"i", "W", "l", "0"})
            QCOMPARE(metrics.horizontalAdvance(QLatin1String(letter)), metrics.horizontalAdvance(QLatin1String("m")));
    }

    void theBookFaceIsASerifNeverTheSystemSans() {
        // QFontInfo names the face the system really matched, while the font itself would only
        // repeat what was asked for.
        const QString family = QFontInfo(EditorTheme::named("light").bodyFont).family();
        // At least one of these has to be installed where the test runs, or the match falls
        // outside the list.
        const QStringList serifFaces{"Georgia", "Charis SIL", "Noto Serif", "DejaVu Serif", "Liberation Serif"};
        QVERIFY2(serifFaces.contains(family), qPrintable(family));
        // Catches the silent fallback in which a missing face is replaced by the interface font.
        QVERIFY(family != QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family());
        // Bold italic at another size has to stay in the same family, so emphasis does not change
        // the face within a line.
        QCOMPARE(QFontInfo(EditorTheme::serif(true, true, 20)).family(), family);
    }

    void headingSizes() {
        const EditorTheme theme = EditorTheme::named("light");
        // Sizes are multiples of the 18 pixel body: 18 × 1.6 = 28.8, then 24.3 and 20.7. Levels
        // outside 1 to 3, such as 0 and 4, get the body size itself.
        QCOMPARE(theme.headingSize(1), 28.8);
        QCOMPARE(theme.headingSize(2), 18 * 1.35);
        QCOMPARE(theme.headingSize(3), 18 * 1.15);
        QCOMPARE(theme.headingSize(4), 18.0);
        QCOMPARE(theme.headingSize(0), 18.0);
    }

    void readableInkOverHighlights() {
        for (const char* name : {"light", "sepia", "dark"}) {
            const EditorTheme theme = EditorTheme::named(name);
            // Each theme's own highlight is readable with its own ink, so the ink is returned
            // unchanged.
            QCOMPARE(theme.readableInk(theme.highlight, theme.ink), theme.ink);
        }
        const EditorTheme dark = EditorTheme::named("dark");
        // The dark theme's ink is pale (232, 228, 223) and would be lost on pale yellow, so black
        // takes its place.
        QCOMPARE(dark.readableInk(QColor(255, 245, 180), dark.ink), QColor(Qt::black));
        const EditorTheme light = EditorTheme::named("light");
        // The opposite case: the light theme's dark ink on dark grey turns white.
        QCOMPARE(light.readableInk(QColor(60, 60, 60), light.ink), QColor(Qt::white));
        // A transparent highlight leaves only the background: dark ink on white stays.
        QCOMPARE(light.readableInk(QColor(0, 0, 0, 0), light.ink), light.ink);
        // Pale ink on the white background is unreadable even under a transparent highlight.
        QCOMPARE(light.readableInk(QColor(0, 0, 0, 0), QColor(250, 250, 250)), QColor(Qt::black));
        // Luminance runs from 0 for black to 1 for white, with each channel given from 0 to 1.
        QCOMPARE(relativeLuminance(1, 1, 1), 1.0);
        QCOMPARE(relativeLuminance(0, 0, 0), 0.0);
        // Half grey is far below half as bright, because sRGB values are curved: ((0.5 + 0.055) /
        // 1.055) to the power 2.4 is about 0.214. A plain average would give 0.5 and fail here.
        QVERIFY(qAbs(relativeLuminance(0.5, 0.5, 0.5) - 0.21404) < 1e-4);
    }
};

QTEST_MAIN(ThemeTest)
#include "theme_test.moc"
