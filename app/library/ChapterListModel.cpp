/*
 * Keeps a book's chapters in step with the core and saves typed notes after a pause. Actions call
 * the core through run, and those that change a chapter then reload, which replaces list_ and
 * chapters_, so references to old rows go stale. Typing takes another path: edit puts text in
 * pending_, and flushPending writes it when the timer fires, the book changes, another chapter is
 * edited or the notes panel switches. Call attach before setBook, since without a library setBook
 * leaves the list empty.
 */
#include "library/ChapterListModel.h"

#include <algorithm>
#include <charconv>


namespace {

QString copy(quenbar::CopyKey key) { return QString::fromStdString(quenbar::bindings::copyText(key)); }

std::string trimmed(const std::string& text) {
    const char* blank = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(blank);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

}  // namespace

const ChapterListTexts& ChapterListTexts::shared() {
    using K = quenbar::CopyKey;
    // The entries fill the struct by position, so their order must match the field declarations;
    // two swapped entries would still compile and show the wrong text.
    static const ChapterListTexts texts{
        copy(K::chapters),          copy(K::addChapter),         copy(K::changeAct),
        copy(K::moveToAct),         copy(K::actNumber),          copy(K::go),
        copy(K::chapterNotes),      copy(K::notesPlaceholder),   copy(K::summary),
        copy(K::summaryPlaceholder), copy(K::targetPlaceholder), copy(K::doubleClickToRename),
        copy(K::cantDeleteOnlyChapter), copy(K::book),           copy(K::hideChapters),
        copy(K::showChapters),
    };
    return texts;
}

ChapterListModel::ChapterListModel(int delayMs, QObject* parent) : QObject(parent), delayMs_(delayMs) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { flushPending(); });
}

std::string ChapterListModel::messageOf(const std::exception& error) {
    if (const auto* core = dynamic_cast<const quenbar::CoreError*>(&error)) return core->message();
    return error.what();
}

// The lock keeps the library alive for the whole call. A closed library gives false without a
// report, an exception gives false after one, so callers can simply stop on false.
bool ChapterListModel::run(const std::function<void(Library&)>& body) {
    const auto library = library_.lock();
    if (!library) return false;
    try {
        body(*library);
        return true;
    } catch (const std::exception& error) {
        hooks_.report(messageOf(error));
        return false;
    }
}

void ChapterListModel::attach(std::weak_ptr<Library> library, Hooks hooks) {
    library_ = std::move(library);
    hooks_ = std::move(hooks);
}

void ChapterListModel::setBook(const std::optional<std::string>& bookId, bool folded) {
    // Edits are written before the book changes. The result is not checked: entries that failed
    // stay in pending_ under their chapter ids and are tried again at a later flush.
    flushPending();
    bookID_ = bookId;
    setFolded(folded);
    setCollapsedActs({});
    setNotesOpen(std::nullopt);
    setDetails(std::nullopt);
    setPendingCelebration(std::nullopt);
    reload();
}

void ChapterListModel::reload() {
    if (library_.expired() || !bookID_) {
        setList(std::nullopt);
        setChapters({});
        return;
    }
    std::optional<quenbar::ChapterList> read;
    // A failed read leaves the previous list on show. After a success the body has filled read, so
    // it can be dereferenced below.
    if (!run([&](Library& library) { read = library.chapterList(*bookID_); })) return;
    std::vector<quenbar::ChapterSummary> chapters;
    for (const auto& group : read->groups)
        for (const auto& row : group.chapters) chapters.push_back(row.chapter);
    // The groups are split by act, so the flat list is put in position order here; equal positions
    // keep their group order.
    std::stable_sort(chapters.begin(), chapters.end(),
                     [](const auto& a, const auto& b) { return a.position < b.position; });
    setList(std::move(read));
    setChapters(std::move(chapters));
}

// Tries each entry on its own, so one failure doesn't hold back the rest. Failed entries stay in
// pending_, but no timer is started for them: they wait for the next edit or flush.
bool ChapterListModel::flushPending() {
    timer_.stop();
    if (pending_.empty()) return true;
    const auto library = library_.lock();
    if (!library) {
        // Nowhere to write them: say so rather than pretend they were saved.
        pending_.clear();
        hooks_.report(quenbar::bindings::localizedCatalog(
            "Your latest notes couldn't be saved because the library is closed. Type them again once it is open."));
        return false;
    }
    std::optional<std::string> failure;
    // The loop walks a copy because erasing the current entry from pending_ would invalidate its
    // iterator.
    const auto entries = pending_;
    for (const auto& [key, text] : entries) {
        try {
            if (key.field == Field::summary)
                library->chapterSetSummary(key.chapterId, text);
            else
                library->chapterSetNotes(key.chapterId, text);
            pending_.erase(key);
        } catch (const quenbar::CoreError& error) {
            // A deleted chapter's edits have nowhere to go.
            if (error.kind() == quenbar::CoreError::Kind::NotFound)
                pending_.erase(key);
            else
                failure = error.message();
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }
    if (!failure) {
        reportedFailure_ = false;
        return true;
    }
    // One report covers a run of failures. The flag is cleared when a later flush gets through its
    // entries without a failure, so retries in between stay quiet.
    if (reportedFailure_) return false;
    reportedFailure_ = true;
    hooks_.report(quenbar::bindings::localizedCatalog("Your latest changes couldn't be saved.") + " " + *failure);
    return false;
}

void ChapterListModel::edit(Field field, const std::string& chapterId, const std::string& text) {
    const bool otherChapter = std::any_of(pending_.begin(), pending_.end(),
                                          [&](const auto& entry) { return entry.first.chapterId != chapterId; });
    if (otherChapter) flushPending();
    if (notesOpen_ == chapterId && details_) {
        // The open panel shows the text at once, ahead of the save. An empty summary becomes none
        // in the details, while pending_ keeps the empty string.
        auto shown = *details_;
        if (field == Field::notes)
            shown.notes = text;
        else
            shown.summary = text.empty() ? std::nullopt : std::optional<std::string>(text);
        setDetails(std::move(shown));
    }
    pending_[Key{field, chapterId}] = text;
    // Starting a running timer restarts it: with a delay of 500 ms, edits at 0 and 300 ms lead to
    // one flush at about 800 ms.
    timer_.start(delayMs_);
}

void ChapterListModel::showNotes(const std::optional<std::string>& chapterId) {
    if (chapterId == notesOpen_) return;
    // Edits are written before the details are read, or the panel could load text older than what
    // was typed. A failed flush leaves the panel as it is, even when closing.
    if (!flushPending()) return;
    if (!chapterId) {
        setNotesOpen(std::nullopt);
        setDetails(std::nullopt);
        return;
    }
    std::optional<quenbar::ChapterDetails> read;
    if (!run([&](Library& library) { read = library.chapterDetails(*chapterId); })) return;
    setDetails(std::move(read));
    setNotesOpen(chapterId);
}

void ChapterListModel::toggleNotes(const std::string& chapterId) {
    if (notesOpen_ == chapterId)
        showNotes(std::nullopt);
    else
        showNotes(chapterId);
}

void ChapterListModel::forgetChapter(const std::string& chapterId) {
    std::erase_if(pending_, [&](const auto& entry) { return entry.first.chapterId == chapterId; });
    if (notesOpen_ == chapterId) {
        setNotesOpen(std::nullopt);
        setDetails(std::nullopt);
    }
}

void ChapterListModel::revealChapter(const std::optional<std::string>& chapterId) {
    if (!chapterId) return;
    const auto chapter = std::find_if(chapters_.begin(), chapters_.end(), [&](const auto& c) { return c.id == *chapterId; });
    if (chapter == chapters_.end()) return;
    collapsedActs_.erase(chapter->act);
    emit collapsedActsChanged();
}

std::optional<uint64_t> ChapterListModel::targetFromText(const std::string& entered) {
    const std::string digits = trimmed(entered);
    if (digits.empty()) return std::nullopt;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A number too big for 64 bits, such as 18446744073709551616, gives none, as "1,200" already
    // did at the digit check. " 1200 " gives 1200, and "0" gives a target of 0, not none.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

void ChapterListModel::setTarget(const std::string& chapterId, const std::string& entered) {
    if (library_.expired()) return;
    const auto target = targetFromText(entered);
    if (run([&](Library& library) { library.chapterSetTarget(chapterId, target); })) reload();
}

void ChapterListModel::setAct(const std::string& chapterId, uint32_t act) {
    if (!run([&](Library& library) { library.chapterSetAct(chapterId, act); })) return;
    // The reload comes first so that revealChapter finds the new act. chapterId is read again
    // after the list is replaced, so it must not refer to a string inside that list.
    reload();
    if (hooks_.selectedChapterID() == chapterId) revealChapter(chapterId);
}

void ChapterListModel::advanceStatus(const std::string& chapterId) {
    if (library_.expired()) return;
    // The status waits while typed text is unsaved.
    if (!hooks_.saveTyping()) return;
    std::optional<quenbar::StatusChange> change;
    if (!run([&](Library& library) { change = library.chapterNextStatus(chapterId); })) return;
    // A change without a celebration leaves an earlier pending one in place.
    if (change->celebration) setPendingCelebration(change->celebration);
    reload();
}

void ChapterListModel::moveChapter(const std::string& chapterId, uint32_t position) {
    if (run([&](Library& library) { library.libraryMoveChapter(chapterId, position); })) reload();
}

// Looks only inside the act group that holds the chapter: in a group of three, the last row with
// offset 1 gives index 3, so none. The result is a copy and outlives a reload.
std::optional<quenbar::ChapterSummary> ChapterListModel::neighbour(const std::string& chapterId, int offset) const {
    if (!list_) return std::nullopt;
    for (const auto& group : list_->groups) {
        const auto& rows = group.chapters;
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.chapter.id == chapterId; });
        if (row == rows.end()) continue;
        const auto index = (row - rows.begin()) + offset;
        if (index < 0 || index >= static_cast<std::ptrdiff_t>(rows.size())) return std::nullopt;
        return rows[static_cast<size_t>(index)].chapter;
    }
    return std::nullopt;
}

void ChapterListModel::moveBy(const std::string& chapterId, int offset) {
    if (const auto other = neighbour(chapterId, offset)) moveChapter(chapterId, other->position);
}

void ChapterListModel::moveInAct(uint32_t act, const std::set<int>& sourceIndexes, int destinationIndex) {
    if (!list_ || sourceIndexes.empty()) return;
    const auto group = std::find_if(list_->groups.begin(), list_->groups.end(), [&](const auto& g) { return g.act == act; });
    if (group == list_->groups.end()) return;
    const int source = *sourceIndexes.begin();
    // destinationIndex is a gap counted with the dragged row still in place, so a move down loses
    // one: row 0 dropped at 3 lands on row 2, and row 2 dropped at 0 lands on row 0. Row 1 dropped
    // at 1 or 2 stays put.
    const int target = source < destinationIndex ? destinationIndex - 1 : destinationIndex;
    const auto& rows = group->chapters;
    if (target < 0 || target >= static_cast<int>(rows.size()) || target == source) return;
    if (source < 0 || source >= static_cast<int>(rows.size())) return;
    // Copies: the reload inside the move replaces the list.
    const std::string id = rows[static_cast<size_t>(source)].chapter.id;
    // The core is given a chapter position, not a row index, so it is taken from the row now at
    // the target.
    const uint32_t position = rows[static_cast<size_t>(target)].chapter.position;
    moveChapter(id, position);
}

void ChapterListModel::toggleFolded() {
    if (!bookID_) return;
    const bool folded = !folded_;
    // The view folds or unfolds only after the core call succeeds; a failure leaves folded_
    // unchanged.
    if (run([&](Library& library) { library.librarySetChaptersFolded(*bookID_, folded); })) setFolded(folded);
}

void ChapterListModel::toggleAct(uint32_t act) {
    if (!collapsedActs_.erase(act)) collapsedActs_.insert(act);
    emit collapsedActsChanged();
}

std::optional<std::string> ChapterListModel::titleForRename(const std::string& typed, const std::string& current) {
    std::string title = trimmed(typed);
    // The comparison uses the trimmed title, so " Intro " typed over "Intro" gives none.
    if (title.empty() || title == current) return std::nullopt;
    return title;
}

void ChapterListModel::setList(std::optional<quenbar::ChapterList> value) { store(list_, std::move(value), &ChapterListModel::listChanged); }
void ChapterListModel::setChapters(std::vector<quenbar::ChapterSummary> value) { store(chapters_, std::move(value), &ChapterListModel::chaptersChanged); }
void ChapterListModel::setFolded(bool value) { store(folded_, value, &ChapterListModel::foldedChanged); }
void ChapterListModel::setCollapsedActs(std::set<uint32_t> value) { store(collapsedActs_, std::move(value), &ChapterListModel::collapsedActsChanged); }
void ChapterListModel::setDetails(std::optional<quenbar::ChapterDetails> value) { store(details_, std::move(value), &ChapterListModel::detailsChanged); }
void ChapterListModel::setPendingCelebration(std::optional<quenbar::Celebration> value) {
    store(pendingCelebration_, std::move(value), &ChapterListModel::pendingCelebrationChanged);
}
void ChapterListModel::setNotesOpen(std::optional<std::string> value) { store(notesOpen_, std::move(value), &ChapterListModel::notesOpenChanged); }
