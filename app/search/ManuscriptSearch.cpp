/*
 * Searches one book by keyword or by similar meaning and lists the hits in groups, with filters
 * and stored presets beside the query. Changes of query, mode or filter go through inputsChanged,
 * which calls startRun when identity() differs from that of the last run. startRun clears the
 * results and starts a short wait; runSearch then takes the path of the chosen mode, and both
 * paths end in finishRun, which stores a result or a failure and redraws. run_ numbers the runs,
 * so an outcome of an earlier one is dropped. The strings chapter_, status_ and act_ are the
 * filters themselves, and the pickers just show them.
 */
#include "search/ManuscriptSearch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVBoxLayout>
#include <limits>
#include <variant>

#include "BackgroundWork.h"
#include "controls/ButtonStyles.h"
#include "controls/DisclosureGroup.h"
#include "controls/LeadingEdge.h"
#include "controls/Segmented.h"
#include "controls/Spinner.h"
#include "library/LibraryModel.h"
#include "search/FieldStyle.h"
#include "search/SearchHitRow.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

using quenbar::ChapterStatus;

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The status keys the status picker's choices carry.
const std::vector<std::pair<QString, ChapterStatus>>& statuses() {
    // Read in both directions: currentFilters turns a key into a status, and applyPreset turns a
    // status into its key. A key that is not listed here sets no status filter.
    static const std::vector<std::pair<QString, ChapterStatus>> table{
        {QStringLiteral("draft"), ChapterStatus::draft},
        {QStringLiteral("writing"), ChapterStatus::writing},
        {QStringLiteral("revised"), ChapterStatus::revised},
        {QStringLiteral("final"), ChapterStatus::final},
    };
    return table;
}

QComboBox* picker(const std::vector<quenbar::FilterChoice>& choices, QWidget* parent) {
    auto* box = new QComboBox(parent);
    // The label is what shows; the value goes in as item data, which selectValue looks up and the
    // picker's handler reads back.
    for (const auto& choice : choices) box->addItem(qs(choice.label), qs(choice.value));
    return box;
}

// A picker with its label before it, as a labelled menu shows.
QHBoxLayout* labelled(const QString& label, QComboBox* box, QWidget* parent) {
    // Made without a parent, as the caller's addLayout takes it over.
    auto* row = new QHBoxLayout;
    row->setSpacing(Space::xs);
    auto* text = new QLabel(label, parent);
    text->setBuddy(box);
    box->setAccessibleName(label);
    row->addWidget(text);
    row->addWidget(box);
    return row;
}

QLineEdit* field(const QString& placeholder, QWidget* parent) {
    auto* line = new QLineEdit(parent);
    line->setPlaceholderText(placeholder);
    line->setAccessibleName(placeholder);
    return line;
}

using Outcome = std::variant<quenbar::SearchResults, std::string>;

// Counts what a reader sees as characters, not UTF-16 units: an "e" followed by a combining accent
// is one here but two in size(). For "abc" the boundaries are 1, 2 and 3, then -1 ends the loop;
// an empty text gives 0.
int characters(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

QString placeholder(bool meaning) {
    return meaning ? uiText("Describe the moment you want to find…")
                   : uiText("Search manuscript, notes, outline, and story bible…");
}

}  // namespace

// The model is kept as a reference, so it must outlive the sheet. The library is shared, and a
// running search holds its own share.
ManuscriptSearch::ManuscriptSearch(std::shared_ptr<Library> db, std::string book, LibraryModel& model, QWidget* parent)
    : Sheet(uiText("Search manuscript"), parent), db_(std::move(db)), book_(std::move(book)), model_(model) {
    setObjectName(QStringLiteral("manuscript-search"));
    setMinimumSize(520, 440);
    resize(640, 620);

    layout()->setSpacing(Space::s);
    QVBoxLayout* column = body();
    column->setSpacing(Space::s);
    close_ = setCloseControl(uiText("Close"));

    modeRow_ = new QWidget(this);
    auto* modeLine = new QHBoxLayout(modeRow_);
    modeLine->setContentsMargins(0, 0, 0, 0);
    modeLine->setSpacing(Space::s);
    // The two choices carry false and true as their values, which is why the handler below can
    // pass the choice to setMeaning as a bool.
    mode_ = new Segmented(uiText("Search mode"),
                          {{false, uiText("Keyword")}, {true, uiText("Similar meaning")}}, false, false, 12, 12, 4,
                          false, modeRow_);
    mode_->setObjectName(QStringLiteral("search-mode"));
    auto* modeLabel = new QLabel(uiText("Search mode"), modeRow_);
    modeLine->addWidget(modeLabel, 0, Qt::AlignVCenter);
    modeLine->addWidget(mode_, 0, Qt::AlignVCenter);
    modeLine->addStretch(1);
    column->addWidget(modeRow_);
    connect(mode_, &Segmented::select, this, [this](const QVariant& choice) { setMeaning(choice.toBool()); });

    query_ = field(placeholder(false), this);
    query_->setObjectName(QStringLiteral("search-query"));
    column->addWidget(query_);
    // The writer opens the sheet to type: the query, not "Close", takes the keys.
    query_->setFocus();

    // These three are made whether or not the choices load, since identity() and currentFilters()
    // read them in both cases.
    pov_ = field(uiText("POV"), this);
    date_ = field(uiText("Story date"), this);
    thread_ = field(uiText("Plot thread"), this);
    std::optional<quenbar::SearchChoices> choices;
    try {
        choices = db_->searchScopeChapters(book_);
    } catch (const std::exception&) {
        // Without choices the filters are left out; the search still runs with their values.
    }
    if (choices) {
        auto* content = new QWidget;
        auto* rows = new QVBoxLayout(content);
        rows->setContentsMargins(0, Space::hairline, 0, Space::xs);
        rows->setSpacing(Space::s);
        auto* pickers = new QHBoxLayout;
        pickers->setSpacing(Space::m);
        chapterPicker_ = picker(choices->chapters, content);
        statusPicker_ = picker(choices->statuses, content);
        actPicker_ = picker(choices->acts, content);
        pickers->addLayout(labelled(uiText("Chapter"), chapterPicker_, content));
        pickers->addLayout(labelled(uiText("Status"), statusPicker_, content));
        pickers->addLayout(labelled(uiText("Act"), actPicker_, content));
        pickers->addStretch(1);
        rows->addLayout(pickers);
        // Adding the fields to this layout moves them from the sheet into the group's content, so
        // they show and hide with it.
        for (QLineEdit* line : {pov_, date_, thread_}) rows->addWidget(line);
        filters_ = new DisclosureGroup(uiText("Filters"), content, this);
        filters_->setObjectName(QStringLiteral("search-filters"));
        column->addWidget(filters_);
        // The similar-meaning mode offers the chapter alone; the other filters keep their values.
        meaningFilters_ = new QWidget(this);
        auto* meaningRow = new QHBoxLayout(meaningFilters_);
        meaningRow->setContentsMargins(0, 0, 0, 0);
        meaningChapter_ = picker(choices->chapters, meaningFilters_);
        meaningChapter_->setObjectName(QStringLiteral("meaning-chapter"));
        meaningRow->addLayout(labelled(uiText("Chapter"), meaningChapter_, meaningFilters_));
        meaningRow->addStretch(1);
        // Placed right after the query, ahead of the keyword filters already in the column.
        // showMode shows one of the two, so the filters stay just under the query in both modes.
        column->insertWidget(column->indexOf(query_) + 1, meaningFilters_);
        // Pairs a picker with the member it edits. Both chapter pickers point at chapter_, so a
        // choice made in one mode holds in the other.
        for (auto [box, value] : {std::pair{chapterPicker_, &chapter_}, std::pair{statusPicker_, &status_},
                                  std::pair{actPicker_, &act_}, std::pair{meaningChapter_, &chapter_}}) {
            selectValue(box, *value);
            // activated is sent for a choice the user makes and not for setCurrentIndex, so the
            // selectValue calls in the handler do not set it off again. Choosing the same entry
            // once more ends in inputsChanged without a new run.
            connect(box, &QComboBox::activated, this, [this, box, value](int index) {
                *value = box->itemData(index).toString();
                // Both chapter pickers show the one chapter filter.
                selectValue(chapterPicker_, chapter_);
                selectValue(meaningChapter_, chapter_);
                inputsChanged();
            });
        }
    } else {
        // Outside any layout they would lie over the top corner of the sheet, so they are hidden.
        for (QLineEdit* line : {pov_, date_, thread_}) line->hide();
    }

    auto* presetContent = new QWidget;
    auto* presetColumn = new QVBoxLayout(presetContent);
    presetColumn->setContentsMargins(0, Space::hairline, 0, Space::xs);
    presetColumn->setSpacing(Space::s);
    auto* saveRow = new QHBoxLayout;
    name_ = field(uiText("Preset name"), presetContent);
    save_ = new StyledButton(ButtonKind::secondary, uiText("Save"), presetContent);
    saveRow->addWidget(name_, 1, Qt::AlignVCenter);
    saveRow->addWidget(save_, 0, Qt::AlignVCenter);
    presetColumn->addLayout(saveRow);
    presetList_ = new QWidget(presetContent);
    presetRows_ = new QVBoxLayout(presetList_);
    presetRows_->setContentsMargins(0, 0, 0, 0);
    presetRows_->setSpacing(Space::xs);
    presetColumn->addWidget(presetList_);
    presets_ = new DisclosureGroup(uiText("Saved Presets"), presetContent, this);
    presets_->setObjectName(QStringLiteral("search-presets"));
    column->addWidget(presets_);
    connect(save_, &StyledButton::clicked, this, &ManuscriptSearch::savePreset);
    connect(name_, &QLineEdit::textChanged, this, &ManuscriptSearch::refreshSave);

    progress_ = new QWidget(this);
    progress_->setObjectName(QStringLiteral("search-progress"));
    auto* progressLine = new QHBoxLayout(progress_);
    progressLine->setContentsMargins(0, 0, 0, 0);
    progressLine->setSpacing(Space::s);
    progressLine->addWidget(new Spinner(progress_, 12), 0, Qt::AlignVCenter);
    auto* finding = new QLabel(uiText("Finding similar passages…"), progress_);
    finding->setFont(Type::footnote());
    progressLine->addWidget(finding, 0, Qt::AlignVCenter);
    progressLine->addStretch(1);
    progress_->hide();
    column->addWidget(progress_);

    failureLine_ = new QLabel(this);
    failureLine_->setObjectName(QStringLiteral("search-failure"));
    failureLine_->setTextFormat(Qt::PlainText);
    failureLine_->setWordWrap(true);
    // Lets the writer select the message and copy it.
    failureLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    failureLine_->hide();
    column->addWidget(failureLine_);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    results_ = new QWidget(scroll_);
    results_->setObjectName(QStringLiteral("search-results"));
    resultRows_ = new QVBoxLayout(results_);
    resultRows_->setContentsMargins(0, Space::xs, Space::s, Space::xs);
    resultRows_->setSpacing(9);
    message_ = new QLabel(results_);
    message_->setObjectName(QStringLiteral("search-message"));
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    // The message line is item 0 and the stretch is the last one. showResults counts on this, as
    // it clears and inserts between the two.
    resultRows_->addWidget(message_);
    resultRows_->addStretch(1);
    scroll_->setWidget(results_);
    column->addWidget(scroll_, 1);

    debounce_ = new QTimer(this);
    // Starting it again restarts the wait, so a burst of typing leads to one search after the last
    // key.
    debounce_->setSingleShot(true);
    debounce_->setInterval(debounceMs);
    // run_ is read when the timer fires, so the search carries the number of the latest start.
    connect(debounce_, &QTimer::timeout, this, [this] { runSearch(run_); });
    for (QLineEdit* line : {query_, pov_, date_, thread_})
        connect(line, &QLineEdit::textChanged, this, &ManuscriptSearch::inputsChanged);
    // The query counts here as well as the name, because refreshSave asks about the two together.
    connect(query_, &QLineEdit::textChanged, this, &ManuscriptSearch::refreshSave);

    refreshSave();
    showMode();
    followTheme(this, [this] { restyle(); });
    // Comes last, as it redraws the results and starts the timer made above. Even an empty query
    // is run: the core answers it in keyword mode.
    startRun();
}

ManuscriptSearch::~ManuscriptSearch() {
    // A closed sheet's search stops with it.
    if (meaningTask_) meaningTask_->cancel();
}

void ManuscriptSearch::setMeaning(bool meaning) {
    // Choosing the mode already in use keeps the results and starts nothing.
    if (meaning == meaning_) return;
    meaning_ = meaning;
    showMode();
    // The mode is part of identity(), so the switch searches again with the same query text.
    inputsChanged();
}

void ManuscriptSearch::showMode() {
    mode_->setSelection(meaning_);
    query_->setPlaceholderText(placeholder(meaning_));
    query_->setAccessibleName(placeholder(meaning_));
    // Neither filter widget is built when the choices could not be read, hence the two tests.
    if (filters_) filters_->setVisible(!meaning_);
    if (meaningFilters_) meaningFilters_->setVisible(meaning_);
    presets_->setVisible(!meaning_);
}

// Takes ASCII digits with one optional plus before them. "+12" gives 12; an empty text, "+", "-1",
// "1a" and "++5" give no act, which leaves that filter unset.
std::optional<uint32_t> ManuscriptSearch::parseAct(const QString& text) {
    QStringView digits(text);
    if (digits.startsWith(u'+')) digits = digits.mid(1);
    if (digits.isEmpty()) return std::nullopt;
    for (QChar c : digits)
        if (c < u'0' || c > u'9') return std::nullopt;
    bool ok = false;
    // ok turns false when the number does not fit 64 bits, and the limit below catches the rest:
    // 4294967295 passes and 4294967296 gives no act.
    const qulonglong value = digits.toULongLong(&ok);
    if (!ok || value > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    return static_cast<uint32_t>(value);
}

quenbar::SearchFilters ManuscriptSearch::currentFilters() const {
    quenbar::SearchFilters filters;
    // An empty value leaves the field unset, so the search is not tied to a chapter with an empty
    // id.
    if (!chapter_.isEmpty()) filters.chapterId = chapter_.toStdString();
    for (const auto& [key, status] : statuses())
        if (key == status_) filters.status = status;
    filters.act = parseAct(act_);
    // The three texts are passed as typed, empty ones included. runMeaning takes just the chapter
    // from these filters.
    filters.pov = pov_->text().toStdString();
    filters.date = date_->text().toStdString();
    filters.plotThread = thread_->text().toStdString();
    return filters;
}

// Holds the raw texts, not the parsed filters, so acts "5" and "05" count as different although
// both parse to 5. An input that should start a new search when it changes has to be added here.
QStringList ManuscriptSearch::identity() const {
    return {qs(book_), query_->text(), chapter_, status_, act_, pov_->text(), date_->text(), thread_->text(),
            meaning_ ? QStringLiteral("true") : QStringLiteral("false")};
}

void ManuscriptSearch::inputsChanged() {
    // Values set again as they were, say by applying the same preset twice, keep the results on
    // show.
    if (identity() != started_) startRun();
}

void ManuscriptSearch::startRun() {
    // A new run supersedes the one before it, waiting or under way.
    ++run_;
    started_ = identity();
    // Asks the earlier search to stop. If it still delivers an outcome, the run check in its
    // callback drops it.
    if (meaningTask_) meaningTask_->cancel();
    meaningTask_.reset();
    result_.reset();
    failure_.reset();
    // Cleared here because a superseded run returns without touching it, and the progress line
    // would stay on.
    searching_ = false;
    // Redrawn before the wait, so the old hits are gone as soon as an input changes.
    showResults();
    debounce_->start();
}

void ManuscriptSearch::runSearch(quint64 run) {
    // The model's text stands in only for the chapter it belongs to: a selected chapter
    // that did not open has no text there, and is searched as stored.
    std::optional<quenbar::LiveChapter> live;
    const auto& chapter = model_.selectedChapterID();
    if (chapter && model_.openChapterID() == chapter) live = quenbar::LiveChapter{*chapter, model_.document()};
    if (meaning_) return runMeaning(run, std::move(live));
    // The query and filters are read here, before the work is handed over, so later typing does
    // not reach it. The work uses its own copies and no member of the sheet, and turns an
    // exception into its message.
    quenbar::background::run(this, [db = db_, book = book_, query = query_->text().toStdString(),
                                    filters = currentFilters(),
                       live = std::move(live)]() -> Outcome {
        try {
            return db->searchText(book, query, filters, live);
        } catch (const std::exception& error) {
            return LibraryModel::errorMessage(error);
        }
    }, [this, run](const Outcome& outcome) {
        if (const auto* results = std::get_if<quenbar::SearchResults>(&outcome))
            finishRun(run, *results, std::nullopt);
        else
            finishRun(run, std::nullopt, qs(std::get<std::string>(outcome)));
    });
}

void ManuscriptSearch::runMeaning(quint64 run, std::optional<quenbar::LiveChapter> live) {
    // Spaces at the ends do not count: "  sea  " has 3 characters. A query that is too short gets
    // its prompt at once, without the progress line or a search.
    if (characters(query_->text().trimmed()) < meaningMinimum) {
        quenbar::SearchResults prompt;
        prompt.prompt = uiText("Describe a moment in six or more characters.").toStdString();
        return finishRun(run, prompt, std::nullopt);
    }
    // Set before showResults, which shows the progress line from it.
    searching_ = true;
    showResults();
    // Without a selected book the language is given as "und", the standard code for undetermined.
    const auto book = model_.selectedBook();
    MeaningSearch::Query query{query_->text(),
                               book_,
                               book ? book->manuscriptLanguage : std::string("und"),
                               currentFilters().chapterId,
                               std::move(live),
                               meaningLimit,
                               meaningMinimum};
    // Kept so that startRun and the destructor can cancel it.
    meaningTask_ = model_.meaningIndex().search(std::move(query), db_);
    using Matches = MeaningSearch::Outcome<std::vector<MeaningSearch::Match>>;
    quenbar::background::whenDone(this, *meaningTask_, [this, run](const Matches& outcome) {
        // A superseded run leaves everything to its successor.
        if (run != run_) return;
        meaningTask_.reset();
        searching_ = false;
        // A failure arrives as an exception pointer, so it is rethrown here to get at the error
        // and its message.
        if (const auto* error = std::get_if<std::exception_ptr>(&outcome)) {
            try {
                std::rethrow_exception(*error);
            } catch (const std::exception& e) {
                return finishRun(run, std::nullopt, qs(LibraryModel::errorMessage(e)));
            }
        }
        quenbar::SearchResults results;
        quenbar::SearchGroup group;
        // The matches are turned into the same groups and hits that a keyword search returns, so
        // showResults and openHit serve both modes.
        for (const auto& match : std::get<std::vector<MeaningSearch::Match>>(outcome)) {
            quenbar::SearchHit hit;
            // Made of chapter, block and start: a match in chapter "c7" at block 3, start 12 gets
            // "c7:3:12", so two matches in one chapter keep different ids.
            hit.id = match.chapter + ":" + std::to_string(match.span.block) + ":" + std::to_string(match.span.start);
            hit.kind = quenbar::SearchKind::manuscript;
            hit.kindLabel = uiText("Manuscript").toStdString();
            hit.chapterId = match.chapter;
            hit.title = match.title;
            hit.excerpt = match.excerpt.toStdString();
            hit.reveal = match.span;
            group.hits.push_back(std::move(hit));
        }
        // No match sets the empty text and adds no group, so no heading stands over an empty list.
        if (group.hits.empty()) {
            results.empty = uiText("No similar passages found.").toStdString();
        } else {
            group.title = uiText("Similar passages").toStdString();
            group.countLabel = QLocale().toString(static_cast<qsizetype>(group.hits.size())).toStdString();
            results.groups.push_back(std::move(group));
        }
        finishRun(run, results, std::nullopt);
    });
}

// Callers give either a result or a failure, and an empty result means failure is the one to show.
void ManuscriptSearch::finishRun(quint64 run, const std::optional<quenbar::SearchResults>& result,
                                 const std::optional<QString>& failure) {
    // The keyword path relies on this check, as its callback passes outdated outcomes on as well.
    if (run != run_) return;
    if (result) {
        failure_.reset();
        result_ = result;
    } else {
        // result_ is still empty from startRun, so a failure and old hits do not show together.
        failure_ = failure;
    }
    showResults();
    // Sent after the redraw, and not for a superseded run.
    emit searched();
}

// Rebuilds the whole area from searching_, failure_ and result_, so these must be set before the
// call.
void ManuscriptSearch::showResults() {
    progress_->setVisible(searching_);
    failureLine_->setVisible(failure_.has_value());
    failureLine_->setText(failure_.value_or(QString()));
    // Everything below the message line goes; the stretch at the end stays.
    while (resultRows_->count() > 2) {
        // The index stays 1 because the remaining items move up after each take. The layout item
        // and its widget are separate, so both have to be disposed of.
        QLayoutItem* item = resultRows_->takeAt(1);
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // A prompt goes before an empty text if a result has both; with neither, the line is hidden.
    QString line;
    if (result_ && result_->prompt)
        line = qs(*result_->prompt);
    else if (result_ && result_->empty)
        line = qs(*result_->empty);
    message_->setText(line);
    message_->setVisible(!line.isEmpty());
    if (!result_) return;
    // Starts past the message line and counts headings and hits alike: a first group with two hits
    // takes places 1 to 3, and the next heading goes to 4.
    int at = 1;
    for (const auto& group : result_->groups) {
        auto* heading = new QLabel(qs(group.title) + QStringLiteral(" · ") + qs(group.countLabel), results_);
        heading->setObjectName(QStringLiteral("search-group"));
        heading->setTextFormat(Qt::PlainText);
        heading->setFont(Type::bodyStrong());
        heading->setWordWrap(true);
        alignToLeadingEdge(heading);
        setTextColor(heading, currentPalette().ink);
        resultRows_->insertWidget(at++, heading);
        for (const auto& hit : group.hits) {
            auto* row = new SearchHitRow(hit, results_);
            connect(row, &SearchHitRow::goToChapter, this, &ManuscriptSearch::openHit);
            resultRows_->insertWidget(at++, row);
        }
    }
}

// Collects the rows in the order shown. The cast leaves out the message line, the headings and the
// stretch, which has no widget.
std::vector<SearchHitRow*> ManuscriptSearch::hitRows() const {
    std::vector<SearchHitRow*> rows;
    for (int i = 0; i < resultRows_->count(); ++i)
        if (auto* row = qobject_cast<SearchHitRow*>(resultRows_->itemAt(i)->widget())) rows.push_back(row);
    return rows;
}

// The rule for what can be saved lies in the core; this passes it both texts and sets the button
// accordingly.
void ManuscriptSearch::refreshSave() {
    save_->setEnabled(quenbar::bindings::searchCanSavePreset(name_->text().toStdString(), query_->text().toStdString()));
}

void ManuscriptSearch::showPresets() {
    // Nothing permanent lives in this layout, so it is emptied fully; takeAt returns null when no
    // item is left.
    while (QLayoutItem* item = presetRows_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // Later, as the button being clicked may be one of these.
            widget->deleteLater();
        }
        delete item;
    }
    std::vector<quenbar::SearchPreset> presets;
    try {
        presets = db_->searchStoredPresets(book_);
    } catch (const std::exception&) {
        // Neither rows nor the empty line; the name field and "Save" stay.
        return;
    }
    if (presets.empty()) {
        auto* none = new QLabel(uiText("No presets yet."), presetList_);
        none->setObjectName(QStringLiteral("no-presets"));
        setTextColor(none, currentPalette().muted);
        presetRows_->addWidget(none);
        return;
    }
    for (const auto& preset : presets) {
        auto* row = new QWidget(presetList_);
        // The row bears the preset's id as its name, so it can be found by it.
        row->setObjectName(qs(preset.id));
        auto* buttons = new QHBoxLayout(row);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(Space::s);
        auto* apply = new StyledButton(ButtonKind::secondary, qs(preset.name), row);
        apply->setObjectName(QStringLiteral("apply-preset"));
        apply->setToolTip(qs(preset.applyTooltip));
        auto* update = new StyledButton(ButtonKind::quiet, uiText("Update"), row);
        update->setObjectName(QStringLiteral("update-preset"));
        update->setToolTip(qs(preset.updateTooltip));
        auto* remove = new StyledButton(ButtonKind::quiet, uiText("Delete"), row);
        remove->setObjectName(QStringLiteral("delete-preset"));
        remove->setToolTip(qs(preset.deleteTooltip));
        // The three handlers hold copies of the preset, because the list it comes from ends with
        // this call.
        connect(apply, &StyledButton::clicked, this, [this, preset] { applyPreset(preset); });
        connect(update, &StyledButton::clicked, this, [this, preset] { updatePreset(preset); });
        connect(remove, &StyledButton::clicked, this, [this, preset] { deletePreset(preset); });
        buttons->addWidget(apply, 0, Qt::AlignVCenter);
        buttons->addWidget(update, 0, Qt::AlignVCenter);
        buttons->addWidget(remove, 0, Qt::AlignVCenter);
        buttons->addStretch(1);
        presetRows_->addWidget(row);
    }
}

// Stores the query and filters under the typed name. Clearing the name afterwards sends
// textChanged, so refreshSave runs without a call here.
void ManuscriptSearch::savePreset() {
    const auto filters = currentFilters();
    model_.runAlerting(
        [&] { db_->searchSavePreset(book_, name_->text().toStdString(), query_->text().toStdString(), filters); });
    // Emptied and read again whatever the core said.
    name_->clear();
    showPresets();
}

void ManuscriptSearch::applyPreset(const quenbar::SearchPreset& preset) {
    // Set one by one, then searched once: the run starts when the values are all in.
    const QSignalBlocker blocking(query_);
    query_->setText(qs(preset.query));
    // The reverse of currentFilters: an unset chapter or act becomes an empty string, which is
    // read back as unset.
    chapter_ = preset.filters.chapterId ? qs(*preset.filters.chapterId) : QString();
    // Cleared first, as the loop assigns a key just when the preset has a status; the one chosen
    // before would otherwise remain.
    status_.clear();
    for (const auto& [key, status] : statuses())
        if (preset.filters.status == status) status_ = key;
    // Written as plain digits, which parseAct reads back: 3 becomes "3" and then 3 again.
    act_ = preset.filters.act ? QString::number(*preset.filters.act) : QString();
    for (auto [line, text] : {std::pair{pov_, &preset.filters.pov}, std::pair{date_, &preset.filters.date},
                              std::pair{thread_, &preset.filters.plotThread}}) {
        // Lasts for one pass of the loop, long enough to keep this field's textChanged from
        // starting a run with half of the preset in place.
        const QSignalBlocker blockingLine(line);
        line->setText(qs(*text));
    }
    // The pickers are all made together or not at all, so one test is enough.
    if (chapterPicker_) {
        selectValue(chapterPicker_, chapter_);
        selectValue(statusPicker_, status_);
        selectValue(actPicker_, act_);
    }
    // The query's signal was blocked above, so the two slots it would have called are called by
    // hand, after the last value is in.
    refreshSave();
    inputsChanged();
}

// Replaces the stored query and filters of this preset with the current ones; the name is not
// passed.
void ManuscriptSearch::updatePreset(const quenbar::SearchPreset& preset) {
    const auto filters = currentFilters();
    model_.runAlerting([&] { db_->searchUpdatePreset(preset.id, query_->text().toStdString(), filters); });
    // Reads the list again so that the new rows hold the stored values. The old row is deleted
    // later, so the button that was clicked outlives its own handler.
    showPresets();
}

// The query, the filters and the results on show stay as they are.
void ManuscriptSearch::deletePreset(const quenbar::SearchPreset& preset) {
    model_.runAlerting([&] { db_->searchDeletePreset(preset.id); });
    showPresets();
}

// The hit and the model reference are copied to locals before accept() closes the sheet, since the
// hit may belong to one of its rows. Nothing after accept() uses a member.
void ManuscriptSearch::openHit(const quenbar::SearchHit& hit) {
    LibraryModel& model = model_;
    const quenbar::SearchHit opened = hit;
    accept();
    model.showScreen(LibraryModel::draftScreenId);
    model.selectChapter(opened.chapterId);
    // A hit without a place in the text just opens its chapter.
    if (!opened.reveal) return;
    // After the chapter is selected: selecting another one clears the reveal.
    model.setSearchReveal(opened.reveal);
    // Goes up by one per opening, so the value changes even when the same hit is opened twice.
    model.setSearchRevealRevision(model.searchRevealRevision() + 1);
}

void ManuscriptSearch::selectValue(QComboBox* box, const QString& value) {
    // A value that no choice carries shows no choice; the filter keeps it.
    box->setCurrentIndex(box->findData(value));
}

void ManuscriptSearch::restyle() {
    const Palette& colors = currentPalette();
    setStyleSheet(searchFieldStyle(colors));
    setTextColor(failureLine_, colors.danger);
    setTextColor(message_, colors.muted);
    // The viewport is coloured through its own palette, as the style sheet above has rules for
    // line edits alone.
    QPalette page = scroll_->viewport()->palette();
    page.setColor(QPalette::Window, colors.bg);
    scroll_->viewport()->setPalette(page);
    // QScrollArea turns this on for the widget it is given; off, the viewport's colour shows
    // through between the rows.
    results_->setAutoFillBackground(false);
    // The headings and the empty line take their colours when they are made.
    showPresets();
    showResults();
}
