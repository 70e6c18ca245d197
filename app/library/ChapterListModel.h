#pragma once
// The chapter sidebar's state for the selected book: the core's chapter list as
// last read, the fold and act-collapse view state, the open notes panel and the
// typed notes and summaries waiting to be written after a pause in typing.
// Main thread only. Setters store silently when the value is unchanged; the
// in-place changes of the collapsed acts (toggleAct, revealChapter) always notify.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QTimer>

#include <quenbar/bindings.h>
#include <quenbar/records.h>

// The sidebar's sixteen fixed texts, read once in the interface language of the moment.
struct ChapterListTexts {
    QString chapters, addChapter, changeAct, moveToAct, actNumber, go, chapterNotes, notesPlaceholder, summary,
        summaryPlaceholder, targetPlaceholder, doubleClickToRename, cantDeleteOnlyChapter, book, hideChapters,
        showChapters;

    static const ChapterListTexts& shared();
};

class ChapterListModel final : public QObject {
    Q_OBJECT

public:
    using Library = quenbar::bindings::BookLibrary;

    // Calls back into the library model; the defaults stand in until it attaches.
    struct Hooks {
        std::function<std::optional<std::string>()> selectedChapterID = [] { return std::nullopt; };
        std::function<bool()> saveTyping = [] { return true; };
        std::function<void(const std::string&)> report = [](const std::string&) {};
    };

    enum class Field { notes, summary };
    struct Key {
        Field field;
        std::string chapterId;
        auto operator<=>(const Key&) const = default;
    };

    explicit ChapterListModel(int delayMs, QObject* parent = nullptr);

    // The library is held weakly: without it every operation that needs it does nothing.
    void attach(std::weak_ptr<Library> library, Hooks hooks);
    void setBook(const std::optional<std::string>& bookId, bool folded);
    void reload();
    // True when nothing is left unwritten by a failure.
    bool flushPending();
    void edit(Field field, const std::string& chapterId, const std::string& text);
    void editNotes(const std::string& chapterId, const std::string& text) { edit(Field::notes, chapterId, text); }
    void editSummary(const std::string& chapterId, const std::string& text) { edit(Field::summary, chapterId, text); }
    void showNotes(const std::optional<std::string>& chapterId);
    void toggleNotes(const std::string& chapterId);
    void forgetChapter(const std::string& chapterId);
    void revealChapter(const std::optional<std::string>& chapterId);
    void setTarget(const std::string& chapterId, const std::string& entered);
    void setAct(const std::string& chapterId, uint32_t act);
    void advanceStatus(const std::string& chapterId);
    void moveChapter(const std::string& chapterId, uint32_t position);
    std::optional<quenbar::ChapterSummary> neighbour(const std::string& chapterId, int offset) const;
    bool canMove(const std::string& chapterId, int offset) const { return neighbour(chapterId, offset).has_value(); }
    void moveBy(const std::string& chapterId, int offset);
    void moveInAct(uint32_t act, const std::set<int>& sourceIndexes, int destinationIndex);
    void toggleFolded();
    void toggleAct(uint32_t act);

    // The title a rename stores, or none when nothing should be renamed.
    static std::optional<std::string> titleForRename(const std::string& typed, const std::string& current);
    // A typed word target: digits set it; anything else, an empty entry included, clears it.
    static std::optional<uint64_t> targetFromText(const std::string& entered);
    static std::string messageOf(const std::exception& error);

    const std::optional<quenbar::ChapterList>& list() const { return list_; }
    void setList(std::optional<quenbar::ChapterList> value);
    const std::vector<quenbar::ChapterSummary>& chapters() const { return chapters_; }
    void setChapters(std::vector<quenbar::ChapterSummary> value);
    bool folded() const { return folded_; }
    void setFolded(bool value);
    const std::set<uint32_t>& collapsedActs() const { return collapsedActs_; }
    void setCollapsedActs(std::set<uint32_t> value);
    const std::optional<quenbar::ChapterDetails>& details() const { return details_; }
    void setDetails(std::optional<quenbar::ChapterDetails> value);
    const std::optional<quenbar::Celebration>& pendingCelebration() const { return pendingCelebration_; }
    void setPendingCelebration(std::optional<quenbar::Celebration> value);
    const std::optional<std::string>& notesOpen() const { return notesOpen_; }
    void setNotesOpen(std::optional<std::string> value);

    const std::optional<std::string>& bookID() const { return bookID_; }
    const std::map<Key, std::string>& pending() const { return pending_; }

signals:
    void listChanged();
    void chaptersChanged();
    void foldedChanged();
    void collapsedActsChanged();
    void detailsChanged();
    void pendingCelebrationChanged();
    void notesOpenChanged();

private:
    template <class T>
    void store(T& field, T value, void (ChapterListModel::*changed)()) {
        if (field == value) return;
        field = std::move(value);
        emit(this->*changed)();
    }
    // Runs a core call; a failure goes to the report hook and gives false.
    bool run(const std::function<void(Library&)>& body);

    std::optional<quenbar::ChapterList> list_;
    std::vector<quenbar::ChapterSummary> chapters_;
    bool folded_ = false;
    std::set<uint32_t> collapsedActs_;
    std::optional<quenbar::ChapterDetails> details_;
    std::optional<quenbar::Celebration> pendingCelebration_;
    std::optional<std::string> notesOpen_;
    std::weak_ptr<Library> library_;
    std::optional<std::string> bookID_;
    Hooks hooks_;
    std::map<Key, std::string> pending_;
    QTimer timer_;
    bool reportedFailure_ = false;
    int delayMs_;
};
