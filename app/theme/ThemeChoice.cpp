/*
 * Maps each theme choice to its stored text, menu title, palette, forced scheme and editor theme.
 * The system scheme matters only for the system choice; the others give a fixed answer.
 */
#include "theme/ThemeChoice.h"

namespace themechoice {

// These strings are stored in the preferences and also feed title and editorThemeName, so altering
// one makes saved choices read as system and changes both names.
QString rawValue(ThemeChoice choice) {
    switch (choice) {
        case ThemeChoice::system: return QStringLiteral("system");
        case ThemeChoice::light: return QStringLiteral("light");
        case ThemeChoice::sepia: return QStringLiteral("sepia");
        case ThemeChoice::dark: return QStringLiteral("dark");
    }
    return QStringLiteral("system");
}

ThemeChoice fromRawValue(const QString& raw) {
    // Searching through rawValue keeps the two directions in step, but a new choice must also join
    // allCases to be found.
    for (ThemeChoice choice : allCases)
        if (rawValue(choice) == raw) return choice;
    return ThemeChoice::system;
}

QString title(ThemeChoice choice) {
    QString text = rawValue(choice);
    // Relies on rawValue returning some text for each choice: "sepia" becomes "Sepia".
    text[0] = text[0].toUpper();
    return text;
}

const Palette& palette(ThemeChoice choice, ColorScheme scheme) {
    switch (choice) {
        case ThemeChoice::system: return scheme == ColorScheme::dark ? Palette::dark() : Palette::light();
        case ThemeChoice::light: return Palette::light();
        case ThemeChoice::sepia: return Palette::sepia();
        case ThemeChoice::dark: return Palette::dark();
    }
    return Palette::light();
}

// Empty means that nothing is forced and the caller should use the system's scheme.
std::optional<ColorScheme> preferredColorScheme(ThemeChoice choice) {
    switch (choice) {
        case ThemeChoice::system: return std::nullopt;
        case ThemeChoice::light:
        case ThemeChoice::sepia: return ColorScheme::light;
        case ThemeChoice::dark: return ColorScheme::dark;
    }
    return std::nullopt;
}

QString editorThemeName(ThemeChoice choice, ColorScheme scheme) {
    // The system choice has no editor theme of its own, so it resolves to "dark" or "light" first.
    if (choice == ThemeChoice::system) return scheme == ColorScheme::dark ? "dark" : "light";
    return rawValue(choice);
}

}  // namespace themechoice
