/*
 * Gives the check phases their shared tools: readable values for failure messages, waits that keep
 * the event loop running, simulated typing and storage operations that fail on demand. A failed
 * expectation or an expired wait throws SmokeFailure, which ends the phase unless it is caught.
 * Waiting for the editor builds on the general wait, which polls a condition between short turns
 * of the event loop. The failing operations share one locked counter with the phase that sets it,
 * so a phase can choose how many storage calls fail.
 */
#include "selfcheck/Smoke.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLayout>
#include <QMutexLocker>

#include "ProseTextView.h"

namespace smoke {

void SmokeFailures::setLeft(int count) {
    QMutexLocker locker(&lock_);
    left_ = count;
}

int SmokeFailures::remaining() {
    QMutexLocker locker(&lock_);
    return left_;
}

// The count drops before the throw, so setLeft(2) makes two calls fail and lets the third pass.
// Unwinding releases the lock.
void SmokeFailures::check() {
    QMutexLocker locker(&lock_);
    if (left_ <= 0) return;
    --left_;
    throw DiskFull();
}

std::string smokeText(int64_t value) { return std::to_string(value); }
std::string smokeText(uint64_t value) { return std::to_string(value); }
std::string smokeText(int value) { return std::to_string(value); }
std::string smokeText(uint32_t value) { return std::to_string(value); }
std::string smokeText(bool value) { return value ? "true" : "false"; }
std::string smokeText(const std::string& value) { return value; }
std::string smokeText(const quenbar::Document& value) { return quenbar::bindings::documentToHtml(value); }

std::string smokeText(quenbar::Stage value) {
    switch (value) {
        case quenbar::Stage::plan: return "plan";
        case quenbar::Stage::draft: return "draft";
        case quenbar::Stage::revise: return "revise";
        case quenbar::Stage::prepare: return "prepare";
    }
    // A value outside the named ones, such as one cast from a number, still prints as its number.
    // The switches below end the same way.
    return std::to_string(int(value));
}

std::string smokeText(quenbar::RailPanel value) {
    switch (value) {
        case quenbar::RailPanel::outline: return "outline";
        case quenbar::RailPanel::bible: return "bible";
        case quenbar::RailPanel::research: return "research";
        case quenbar::RailPanel::comments: return "comments";
        case quenbar::RailPanel::history: return "history";
        case quenbar::RailPanel::copilot: return "copilot";
        case quenbar::RailPanel::continuity: return "continuity";
        case quenbar::RailPanel::tools: return "tools";
    }
    return std::to_string(int(value));
}

std::string smokeText(quenbar::ChapterStatus value) {
    switch (value) {
        case quenbar::ChapterStatus::draft: return "draft";
        case quenbar::ChapterStatus::writing: return "writing";
        case quenbar::ChapterStatus::revised: return "revised";
        case quenbar::ChapterStatus::final: return "final";
    }
    return std::to_string(int(value));
}

std::string smokeText(quenbar::Milestone value) {
    switch (value) {
        case quenbar::Milestone::firstChapterComplete: return "firstChapterComplete";
        case quenbar::Milestone::chapterComplete: return "chapterComplete";
    }
    return std::to_string(int(value));
}

std::string smokeText(LibraryModel::Workspace value) {
    return value == LibraryModel::Workspace::writer ? "writer" : "editor";
}

std::string smokeText(LibraryModel::LibrarySection value) {
    switch (value) {
        case LibraryModel::LibrarySection::library: return "library";
        case LibraryModel::LibrarySection::series: return "series";
        case LibraryModel::LibrarySection::sprints: return "sprints";
    }
    return std::to_string(int(value));
}

std::string smokeText(LibraryModel::SaveState value) {
    switch (value) {
        case LibraryModel::SaveState::saved: return "saved";
        case LibraryModel::SaveState::unsaved: return "unsaved";
        case LibraryModel::SaveState::failed: return "failed";
    }
    return std::to_string(int(value));
}

// The rows' labels, act by act: enough to see how two lists differ.
std::string smokeText(const quenbar::ChapterList& value) {
    std::vector<std::string> rows;
    for (const auto& group : value.groups)
        for (const auto& row : group.chapters) rows.push_back(row.label);
    return smokeText(rows);
}

// The loop turns each element into a plain bool before choosing its text. Being no template, this
// overload is preferred to the general vector one.
std::string smokeText(const std::vector<bool>& values) {
    std::vector<std::string> texts;
    for (const bool value : values) texts.push_back(smokeText(value));
    return smokeText(texts);
}

void require(bool condition, const std::string& message) {
    if (!condition) throw SmokeFailure(message);
}

// The result refers into the caller's vector, which must outlive it, so don't pass a temporary and
// keep the reference.
const quenbar::StageLayout& layoutFor(quenbar::Stage stage, const std::vector<quenbar::StageLayout>& layouts) {
    for (const auto& layout : layouts)
        if (layout.stage == stage) return layout;
    throw SmokeFailure("no layout for " + smokeText(stage));
}

std::optional<quenbar::Stage> stageStep(StageStep direction, quenbar::Stage stage,
                                        const std::vector<quenbar::Stage>& stages) {
    if (stages.empty()) return std::nullopt;
    // The count is signed so that it mixes with iterator differences without a conversion to
    // unsigned.
    const auto count = std::ptrdiff_t(stages.size());
    const auto found = std::find(stages.begin(), stages.end(), stage);
    switch (direction) {
        case StageStep::first: return stages.front();
        case StageStep::last: return stages.back();
        case StageStep::next:
            // A stage that isn't in the list has no neighbour, so next starts at the front and
            // previous, below, at the back.
            if (found == stages.end()) return stages.front();
            // Of four stages, the last has index 3, and (3 + 1) % 4 gives 0, the first.
            return stages[size_t((found - stages.begin() + 1) % count)];
        case StageStep::previous:
            if (found == stages.end()) return stages.back();
            // Adding the count before taking one away keeps the index from going negative: of four
            // stages, index 0 gives (0 + 4 - 1) % 4 = 3.
            return stages[size_t((found - stages.begin() + count - 1) % count)];
    }
    return std::nullopt;
}

namespace {

// One call to processEvents returns as soon as nothing is pending, so the loop asks again, with
// the time that is left, until the whole span has passed.
void runLoopFor(qint64 milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(milliseconds - clock.elapsed()));
}

// A condition may read something that doesn't exist yet and throw; that counts as false, so the
// wait goes on.
bool holds(const std::function<bool()>& condition) {
    try {
        return condition();
    } catch (...) {
        return false;
    }
}

}  // namespace

void pumpRunLoop(double seconds) { runLoopFor(qint64(seconds * 1000)); }

// A condition that ends the loop is asked again afterwards, so it must be repeatable and stay true
// once it holds. With a limit of 0 it is still tested.
void waitUntil(const std::string& what, double limitSeconds, const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    const qint64 limit = qint64(limitSeconds * 1000);
    while (!holds(condition) && clock.elapsed() < limit) runLoopFor(10);
    if (!holds(condition)) throw SmokeFailure("gave up waiting for " + what);
}

// A block without runs still adds an empty line, so the line count follows the block count.
QString editText(const quenbar::Document& document) {
    QStringList blocks;
    for (const auto& block : document.blocks) {
        std::string text;
        for (const auto& run : block.runs) text += run.text;
        blocks.append(QString::fromStdString(text));
    }
    return blocks.join('\n');
}

// The snapshot function holds its own copy of the document, so the edit stays usable after the
// caller's document is gone.
quenbar::editor::ProseEdit editWith(const std::string& id, const quenbar::Document& document) {
    return {QString::fromStdString(id), editText(document),
            [document] { return quenbar::editor::ProseSnapshot{document}; }};
}

// The edit carries the token of the open chapter, or an empty id when there is none. Callers
// compare the returned document with what later reaches the disk.
quenbar::Document typeIntoOpenChapter(LibraryModel& model, const std::string& html) {
    const quenbar::Document document = quenbar::bindings::documentFromHtml(html);
    model.noteTyping(editWith(model.openToken().value_or(std::string()), document));
    return document;
}

LibraryModel::SaveDocument defaultSave() {
    return [](LibraryModel::Library& library, const std::string& chapterId, const quenbar::Document& document) {
        return library.librarySaveDocument(chapterId, document);
    };
}

LibraryModel::OpenDocument defaultOpen() {
    return [](LibraryModel::Library& library, const std::string& chapterId) {
        return library.libraryChapterDocument(chapterId);
    };
}

LibraryModel::SaveDocument failingSave(std::shared_ptr<SmokeFailures> failures) {
    return [failures](LibraryModel::Library& library, const std::string& chapterId, const quenbar::Document& document) {
        // The check comes before the library is touched, so an injected failure leaves the chapter
        // on disk as it was. The captured pointer keeps the counter alive as long as the
        // operation.
        failures->check();
        return library.librarySaveDocument(chapterId, document);
    };
}

LibraryModel::OpenDocument failingOpen(std::shared_ptr<SmokeFailures> failures) {
    return [failures](LibraryModel::Library& library, const std::string& chapterId) {
        // Opening uses up the same kind of count as saving; an injector passed to both would share
        // its failures between them.
        failures->check();
        return library.libraryChapterDocument(chapterId);
    };
}

quenbar::editor::ProseTextView* findProseTextView(QWidget* view) {
    if (!view) return nullptr;
    if (auto* editor = qobject_cast<quenbar::editor::ProseTextView*>(view)) return editor;
    for (QObject* child : view->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Children that aren't widgets, such as layouts, are passed over, and so are windows of
        // their own, such as dialogs, which aren't part of the view's content.
        if (!widget || widget->isWindow()) continue;
        if (auto* editor = findProseTextView(widget)) return editor;
    }
    return nullptr;
}

namespace {

// Hidden pages count as gone: a view the writer cannot see shows no chapter.
quenbar::editor::ProseTextView* visibleTextView(QWidget* host) {
    auto* view = findProseTextView(host);
    // isVisibleTo asks whether the view would show if the host did, so the host itself needn't be
    // on screen.
    return view && view->isVisibleTo(host) ? view : nullptr;
}

}  // namespace

void waitForEditorText(const std::optional<std::string>& expected, const std::string& what, QWidget* host) {
    waitUntil(what, 5, [&] {
        // Pending layout work is done on each poll, so the view is judged in its current
        // arrangement.
        if (QLayout* layout = host->layout()) layout->activate();
        auto* view = visibleTextView(host);
        // No expected text means waiting for the view to go, which differs from expecting an empty
        // string in a visible editor.
        if (!expected) return view == nullptr;
        return view && view->toPlainText() == QString::fromStdString(*expected);
    });
}

bool hasWindowServer() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

void keepOffScreen(QWidget* window) {
    // The attribute must be set before show(), which then goes through showing and layout without
    // a window appearing.
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->show();
}

}  // namespace smoke
