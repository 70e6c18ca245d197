/*
 * Lists the themes of the host's book, one folding row per theme, and lets the user add, edit and
 * delete them. A reload reads a fresh board into board_, and syncRows then keeps or rebuilds each
 * row from it. Changes go to the library through the host and name the theme by id, so they do not
 * depend on its place in the board. The constructor does the first reload itself; later ones come
 * from the host's reload signal.
 */
#include "planning/ThemesTool.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "planning/PlanField.h"
#include "planning/PlanningView.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/TypeScale.h"

using quenbar::ThemeEdit;

ThemesTool::ThemesTool(PlanningView& host) : TrackerToolPage(host, uiText("Themes"), "themesTool") {
    add_ = new StyledButton(ButtonKind::secondary, uiText("Add theme"), page());
    column_->addWidget(add_, 0, Qt::AlignLeft);
    connect(add_, &StyledButton::clicked, this,
            [this] { host_.run([this](Library& library) { library.storyTrackAddTheme(host_.book().id); }); });
    column_->addLayout(rows_.column);
    connect(&host_, &PlanningView::reload, this, &ThemesTool::reload);
    reload();
}

void ThemesTool::reload() {
    // Cleared first, so a missing library or a failed read hides the page instead of leaving the
    // previous board on it.
    board_.reset();
    if (const auto library = host_.model().library()) {
        try {
            board_ = library->storyTrackThemes(host_.book().id);
        } catch (const std::exception&) {
            // A record that cannot be read shows nothing.
        }
    }
    setReadable(board_.has_value());
    if (!board_) return;
    // A theme is made again when the book's chapters change, so its switches match them.
    QStringList titles;
    for (const auto& title : board_->chapterTitles) titles << QString::fromStdString(title);
    // All themes share this shape, so a renamed, added or moved chapter rebuilds every row, while
    // an edit to a theme keeps its widgets. The separator is a control character: chapters "a" and
    // "b" do not give the same shape as one chapter "ab".
    const QString shape = titles.join(QChar(0x1f));
    std::vector<std::pair<std::string, QString>> ids;
    for (const auto& theme : board_->themes) ids.emplace_back(theme.id, shape);
    // The callbacks index board_->themes in the order of ids. syncRows calls them before it
    // returns and keeps none, so the indexes fit the board just read.
    syncRows(
        rows_, ids, [this](size_t i) { return QString::fromStdString(board_->themes[i].name); },
        [this](size_t i) { return makeTheme(board_->themes[i]); },
        [this](size_t i, QWidget* content) { showTheme(content, board_->themes[i]); });
}

QWidget* ThemesTool::makeTheme(const quenbar::ThemeItem& theme) {
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setSpacing(Space::s);
    // Copied because the handlers below outlive theme, which refers into board_ and goes with the
    // next reload.
    const std::string id = theme.id;
    const auto field = [&](const char* label, const std::string& value, auto makeEdit) {
        auto save = host_.textSave([this, id, makeEdit](Library& library, const std::string& text) {
            library.storyTrackEditTheme(host_.book().id, id, makeEdit(text));
        });
        stack->addWidget(new PlanField(host_.model(), uiText(label), value, PlanField::Style::labeled, std::move(save),
                                       {}, content));
    };
    field(QB_TEXT("Theme"), theme.name, [](const std::string& t) { return ThemeEdit{ThemeEdit::name{t}}; });
    field(QB_TEXT("Description"), theme.description, [](const std::string& t) { return ThemeEdit{ThemeEdit::description{t}}; });
    field(QB_TEXT("Motifs"), theme.motifsText, [](const std::string& t) { return ThemeEdit{ThemeEdit::motifs{t}}; });
    field(QB_TEXT("Resolution"), theme.resolution, [](const std::string& t) { return ThemeEdit{ThemeEdit::resolution{t}}; });
    for (const auto& title : board_->chapterTitles) {
        auto* toggle = new QCheckBox(QString::fromStdString(title), content);
        toggle->setFont(Type::body());
        // showTheme finds the switches by type, so each one carries the title it is matched by.
        toggle->setProperty("chapterTitle", QString::fromStdString(title));
        // The core flips the mark; the switch's new value is not sent.
        connect(toggle, &QCheckBox::clicked, this,
                [this, id, title](bool) { edit(id, ThemeEdit{ThemeEdit::toggleChapter{title}}); });
        stack->addWidget(toggle);
    }
    auto* remove = new StyledButton(ButtonKind::quiet, uiText("Delete theme"), content);
    connect(remove, &StyledButton::clicked, this, [this, id] {
        confirm(uiText("Delete this theme?"),
                [this, id](Library& library) { library.storyTrackDeleteTheme(host_.book().id, id); });
    });
    stack->addWidget(remove, 0, Qt::AlignLeft);
    showTheme(content, theme);
    return content;
}

// Sets the switches from the theme's chapter list, for new and kept rows alike. The text fields
// are left as they are.
void ThemesTool::showTheme(QWidget* content, const quenbar::ThemeItem& theme) {
    for (auto* toggle : content->findChildren<QCheckBox*>()) {
        const QSignalBlocker quiet(toggle);
        const std::string title = toggle->property("chapterTitle").toString().toStdString();
        toggle->setChecked(std::find(theme.chapters.begin(), theme.chapters.end(), title) != theme.chapters.end());
    }
}

// The checkbox has already changed its own mark when the click arrives. If the host refuses the
// edit, the reload reaches showTheme, which sets the mark from the record again.
void ThemesTool::edit(const std::string& themeId, const ThemeEdit& change) {
    if (host_.run([&](Library& library) { library.storyTrackEditTheme(host_.book().id, themeId, change); })) return;
    // A refused switch goes back to the marks drawn.
    reload();
}
