/*
 * Builds one form in two shapes, a short one for a new book and a longer, scrolling one for a
 * book's settings, chosen by isSettings(). The constructor makes the widgets, and load() fills in
 * the values when the sheet is shown. Edits to the title and target go through refresh(), which
 * enables the confirm button by canSubmit(), while a genre change rebuilds the check boxes from
 * genres_ and presets_. submit() hands the values to the host and closes the sheet when that
 * succeeds. Widgets of the other shape stay null, so shared methods test for them.
 */
#include "workspace/BookFormSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <limits>

#include <quenbar/bindings.h>

#include "controls/ButtonStyles.h"
#include "chapters/ChapterStyle.h"
#include "theme/Font.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

namespace core = quenbar::bindings;

QString qs(const std::string& text) { return QString::fromStdString(text); }
QString copy(quenbar::CopyKey key) { return qs(core::copyText(key)); }

std::vector<std::string> toStd(const QStringList& list) {
    std::vector<std::string> out;
    out.reserve(size_t(list.size()));
    for (const QString& entry : list) out.push_back(entry.toStdString());
    return out;
}

QStringList toQt(const std::vector<std::string>& list) {
    QStringList out;
    for (const std::string& entry : list) out << qs(entry);
    return out;
}

constexpr int sheetWidth = 500;
constexpr int settingsHeight = 570;
constexpr int newBookHeight = 340;
constexpr int padding = 20;
constexpr int groupInset = Space::m;
constexpr int genreColumnWidth = 135;

}  // namespace

std::optional<uint64_t> parseTargetWordCount(const QString& text) {
    qsizetype at = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        at = 1;
    }
    // Empty text and a sign on its own hold no digits, so they are no number.
    if (at == text.size()) return std::nullopt;
    uint64_t value = 0;
    constexpr uint64_t max = std::numeric_limits<uint64_t>::max();
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        // ASCII digits only: other scripts' digits are not a count the core reads.
        if (c < u'0' || c > u'9') return std::nullopt;
        const uint64_t digit = c - u'0';
        // Tests for overflow before multiplying. At 1844674407370955161 a next digit 5 gives
        // exactly the largest value and passes, while for a 6 the bound drops to
        // 1844674407370955160 and the text is refused.
        if (value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    // The sign is judged once the whole value is known: "-0" and "-00" give 0, "-5" gives none.
    if (negative && value != 0) return std::nullopt;
    return value;
}

BookFormSheet::BookFormSheet(LibraryModel::BookForm form, BookFormHost host, QWidget* parent)
    : Sheet(QString(), parent), form_(std::move(form)), host_(std::move(host)) {
    setObjectName(QStringLiteral("book-form-") + qs(form_.identity()));
    setFixedSize(sheetWidth, isSettings() ? settingsHeight : newBookHeight);
    // Qt names a locale like "en_US", and the core is given the hyphenated form "en-US". In the
    // settings form load() replaces this default with the book's own language.
    language_ = qs(core::defaultManuscriptLanguage(QLocale::system().name().replace(u'_', u'-').toStdString()));

    setTitle(copy(isSettings() ? quenbar::CopyKey::projectSettings : quenbar::CopyKey::newProjectTitle));
    cancel_ = setCloseControl(copy(quenbar::CopyKey::cancel));
    QVBoxLayout* column = body();
    column->setSpacing(Space::l);
    if (!isSettings()) {
        intro_ = new QLabel(copy(quenbar::CopyKey::newProjectDescription), this);
        intro_->setWordWrap(true);
        intro_->setFont(Type::body());
        column->addWidget(intro_);
    }

    group_ = new QFrame(this);
    group_->setObjectName(QStringLiteral("book-form-group"));
    auto* rows = new QFormLayout(group_);
    rows->setContentsMargins(Space::even(groupInset));
    rows->setVerticalSpacing(Space::s);
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    const QString titleLabel = copy(quenbar::CopyKey::manuscriptTitle);
    title_ = new QLineEdit(group_);
    title_->setObjectName(QStringLiteral("book-title"));
    title_->setAccessibleName(titleLabel);
    rows->addRow(titleLabel, title_);

    if (isSettings()) {
        description_ = new QPlainTextEdit(group_);
        // Tab moves on to the next field instead of typing a tab into the description.
        description_->setTabChangesFocus(true);
        rows->addRow(copy(quenbar::CopyKey::description), description_);
        connect(description_->document(), &QTextDocument::contentsChanged, this, &BookFormSheet::fitDescription);

        genresHeading_ = new QLabel(copy(quenbar::CopyKey::genres), group_);
        genresHeading_->setFont(Type::bodyStrong());
        rows->addRow(genresHeading_);
        auto* grid = new QWidget(group_);
        genreGrid_ = new QGridLayout(grid);
        genreGrid_->setContentsMargins(0, 0, 0, 0);
        genreGrid_->setHorizontalSpacing(Space::s);
        genreGrid_->setVerticalSpacing(Space::xs);
        genreGrid_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        rows->addRow(grid);

        auto* customRow = new QHBoxLayout;
        custom_ = new QLineEdit(group_);
        custom_->setPlaceholderText(copy(quenbar::CopyKey::customGenrePlaceholder));
        custom_->setAccessibleName(custom_->placeholderText());
        add_ = new StyledButton(ButtonKind::secondary, copy(quenbar::CopyKey::add), group_);
        customRow->addWidget(custom_, 1);
        customRow->addWidget(add_);
        rows->addRow(customRow);
        connect(add_, &QAbstractButton::clicked, this, &BookFormSheet::addCustomGenre);

        target_ = new QLineEdit(group_);
        rows->addRow(copy(quenbar::CopyKey::targetWordCount), target_);
        connect(target_, &QLineEdit::textChanged, this, &BookFormSheet::refresh);
    }

    languagePicker_ = new QComboBox(group_);
    rows->addRow(copy(quenbar::CopyKey::manuscriptLanguage), languagePicker_);
    // activated comes from the user's choice and not from setCurrentIndex(), so refilling the list
    // in showLanguages() does not change language_.
    connect(languagePicker_, &QComboBox::activated, this, [this](int index) {
        language_ = languagePicker_->itemData(index).toString();
    });

    if (isSettings()) {
        delete_ = addActionButton(SheetAction::destructive, copy(quenbar::CopyKey::deleteProjectButton));
        // Stays hidden until load() finds the book's summary, which deleteBook() needs.
        delete_->hide();
        connect(delete_, &QPushButton::clicked, this, &BookFormSheet::deleteBook);
    } else if (host_.showImporter) {
        // Offered only where a manuscript importer exists to open.
        import_ = new QPushButton(copy(quenbar::CopyKey::importInstead), group_);
        import_->setFlat(true);
        import_->setAutoDefault(false);
        import_->setCursor(Qt::PointingHandCursor);
        rows->addRow(import_);
        connect(import_, &QPushButton::clicked, this, &BookFormSheet::importInstead);
    }

    if (isSettings()) {
        // The settings form can outgrow its fixed frame once many genres are added.
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Held at its own height at the top, rather than stretched over the viewport.
        auto* holder = new QWidget(scroll);
        auto* holding = new QVBoxLayout(holder);
        holding->setContentsMargins(0, 0, 0, 0);
        holding->addWidget(group_);
        holding->addStretch(1);
        scroll->setWidget(holder);
        column->addWidget(scroll, 1);
    } else {
        column->addWidget(group_);
        column->addStretch(1);
    }

    confirm_ = addActionButton(SheetAction::primary,
                               copy(isSettings() ? quenbar::CopyKey::saveChanges : quenbar::CopyKey::create));
    connect(confirm_, &QAbstractButton::clicked, this, &BookFormSheet::submit);
    // Connected after confirm_ exists, since refresh() uses it without a null test.
    connect(title_, &QLineEdit::textChanged, this, &BookFormSheet::refresh);

    showLanguages();
    fitDescription();
    refresh();
    followTheme(this, [this] { restyle(); });
}

BookFormSheet::~BookFormSheet() = default;

void BookFormSheet::showEvent(QShowEvent* event) {
    Sheet::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored.
    // Loading then would overwrite what the user has typed.
    if (!event->spontaneous()) load();
}

void BookFormSheet::keyPressEvent(QKeyEvent* event) {
    // Plain Enter submits from a single-line field. It is used up even when the form is not valid,
    // so QDialog does not press a default button in its place. Other keys, Escape among them, keep
    // the dialog's behaviour.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (canSubmit()) submit();
        return;
    }
    QDialog::keyPressEvent(event);
}

void BookFormSheet::load() {
    // A new book has nothing to fetch, so the form is ready at once and keeps whatever the fields
    // hold.
    if (!isSettings()) {
        ready_ = true;
        refresh();
        return;
    }
    const std::string& bookId = *form_.settingsBookId;
    // Cleared first, so a book that has left the list since the last show also loses its delete
    // button.
    book_.reset();
    for (const auto& book : host_.books())
        if (book.id == bookId) book_ = book;
    delete_->setVisible(book_.has_value());

    const auto loaded = host_.bookSettingsForm(bookId);
    // Without stored settings ready_ is left as it was. On a first load that is false, so the
    // confirm button stays disabled and empty fields cannot be saved over the book's settings.
    if (!loaded) {
        refresh();
        return;
    }
    const quenbar::BookSettings& settings = loaded->settings;
    // Setting the title and target runs refresh() through their signals while the rest is still
    // being filled. On a first load ready_ is false until the end, so the button is not enabled
    // halfway.
    title_->setText(qs(settings.title));
    description_->setPlainText(qs(settings.description));
    genres_ = toQt(settings.genres);
    presets_ = toQt(loaded->genrePresets);
    target_->setText(settings.targetWordCount ? QString::number(*settings.targetWordCount) : QString());
    language_ = qs(settings.manuscriptLanguage);
    showGenres();
    showLanguages();
    ready_ = true;
    refresh();
}

bool BookFormSheet::canSubmit() const {
    if (!ready_) return false;
    // Only a new book must have a title that is more than spaces; in the settings form a blank one
    // does not block saving.
    if (!isSettings() && title_->text().trimmed().isEmpty()) return false;
    // target_ is null in the new-book form, and an empty field means no target, so neither blocks
    // the form.
    if (!target_ || target_->text().isEmpty()) return true;
    return parseTargetWordCount(target_->text()).has_value();
}

QStringList BookFormSheet::genreOptions() const {
    // Presets come first in their own order, then the book's other genres. With presets A and B
    // and genres B and C the options are A, B, C. A genre that is not a preset therefore
    // disappears from the grid once it is unticked.
    QStringList options = presets_;
    for (const QString& genre : genres_)
        if (!presets_.contains(genre)) options << genre;
    return options;
}

void BookFormSheet::setGenre(const QString& genre, bool on) {
    // Adding goes through the core, which returns the whole new list, while removing drops each
    // exact match here. The grid is rebuilt after either.
    if (on)
        genres_ = toQt(core::bookAddGenre(toStd(genres_), genre.toStdString()));
    else
        genres_.removeAll(genre);
    showGenres();
}

void BookFormSheet::addCustomGenre() {
    // The text goes to the core as typed, and the list it returns replaces genres_. The field is
    // cleared whatever the result.
    genres_ = toQt(core::bookAddGenre(toStd(genres_), custom_->text().toStdString()));
    custom_->clear();
    showGenres();
}

void BookFormSheet::submit() {
    // Tested here too, as submit() is public and can be called without the button.
    if (!canSubmit()) return;
    if (isSettings()) {
        quenbar::BookSettings settings;
        settings.title = title_->text().toStdString();
        settings.description = description_->toPlainText().toStdString();
        settings.genres = toStd(genres_);
        // canSubmit() has already passed, so text that is present parses here, and no value can
        // only mean an empty field.
        settings.targetWordCount = target_->text().isEmpty() ? std::nullopt : parseTargetWordCount(target_->text());
        settings.manuscriptLanguage = language_.toStdString();
        // A failed save leaves the sheet open with the typed values still in it.
        if (host_.saveBookSettings(*form_.settingsBookId, settings)) accept();
        return;
    }
    host_.createBook(title_->text().toStdString(), language_.toStdString());
    // createBook returns nothing, so an alert from the host is the sign of failure and keeps the
    // sheet open.
    if (!host_.alert()) accept();
}

QCheckBox* BookFormSheet::genreBox(const QString& genre) const {
    for (QCheckBox* box : genreBoxes_)
        if (box->text() == genre) return box;
    return nullptr;
}

void BookFormSheet::showGenres() {
    // The new-book form has no genre grid.
    if (!genreGrid_) return;
    // Later, as the box being clicked may be the one that asked for this.
    for (QCheckBox* box : genreBoxes_) {
        // deleteLater() leaves the box alive until the event loop runs, so it is hidden now to
        // keep it from showing among the new ones.
        box->hide();
        box->deleteLater();
    }
    genreBoxes_.clear();
    // As many columns of 135 as fit between the insets, and at least one. With an inset of 12 that
    // is (500 - 40 - 24) / 135 = 3, which puts the fourth option, index 3, at row 1, column 0.
    const int columns = std::max(1, (sheetWidth - 2 * padding - 2 * groupInset) / genreColumnWidth);
    const QStringList options = genreOptions();
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QString genre = options[i];
        auto* box = new QCheckBox(genre, genreGrid_->parentWidget());
        box->setMinimumWidth(genreColumnWidth);
        // Checked before the signal is connected. The other way round, a ticked box would call
        // setGenre(), which rebuilds the grid from inside this loop.
        box->setChecked(genres_.contains(genre));
        connect(box, &QCheckBox::toggled, this, [this, genre](bool on) { setGenre(genre, on); });
        genreGrid_->addWidget(box, int(i / columns), int(i % columns));
        genreBoxes_.push_back(box);
    }
}

void BookFormSheet::showLanguages() {
    const auto picker = isSettings() ? quenbar::LanguagePicker::settings : quenbar::LanguagePicker::newBook;
    // The choices are built around language_, so it must be set before this runs. Each entry shows
    // the name and carries the code as its data.
    languagePicker_->clear();
    for (const auto& choice : core::languagePickerChoices(picker, language_.toStdString()))
        languagePicker_->addItem(qs(choice.name), qs(choice.code));
    // A code that is not among the choices gives index -1, which shows no selection and leaves
    // language_ as it is.
    languagePicker_->setCurrentIndex(languagePicker_->findData(language_));
}

void BookFormSheet::fitDescription() {
    if (!description_) return;
    // Grows with its text from two lines to five, then scrolls.
    const QFontMetrics metrics(description_->font());
    // An empty description counts as one line and still gets the height of two; nine lines get the
    // height of five. The frame and document margin are added twice, for top and bottom.
    const int lines = std::clamp(description_->document()->lineCount(), 2, 5);
    const int frame = 2 * (description_->frameWidth() + int(description_->document()->documentMargin()));
    description_->setFixedHeight(lines * metrics.lineSpacing() + frame);
}

void BookFormSheet::refresh() { confirm_->setEnabled(canSubmit()); }

void BookFormSheet::restyle() {
    const Palette& colors = currentPalette();
    if (intro_) setTextColor(intro_, colors.muted);
    // The selector names the group itself. A plain QFrame rule would also draw the border around
    // the labels inside, as QLabel is a QFrame.
    group_->setStyleSheet(QStringLiteral("QFrame#book-form-group { background: %1; border: 1px solid %2; border-radius: 8px; }")
                              .arg(colors.surface.name(QColor::HexArgb), colors.border.name(QColor::HexArgb)));
    const QString flat = QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; color: %1; }");
    if (import_) import_->setStyleSheet(flat.arg(colors.link.name(QColor::HexArgb)));
}

void BookFormSheet::deleteBook() {
    if (!book_) return;
    // The callback and the book are copied before reject(), because closing may destroy the sheet.
    // The timer hangs on the application and not on the sheet, so the call still comes if the
    // sheet is gone by then.
    auto present = host_.presentDeleteBook;
    const quenbar::ProjectSummary book = *book_;
    reject();
    // After the close request, so the confirmation does not open over the sheet.
    QTimer::singleShot(0, QCoreApplication::instance(), [present, book] { present(book); });
}

void BookFormSheet::importInstead() {
    // Copied and queued as in deleteBook(), so the call does not depend on the sheet.
    auto show = host_.showImporter;
    reject();
    QTimer::singleShot(0, QCoreApplication::instance(), [show] { show(); });
}
