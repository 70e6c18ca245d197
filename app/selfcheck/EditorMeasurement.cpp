/*
 * Measures the prose editor on a real window: it loads a long chapter, types into it at a steady
 * pace, captures it for saving, and checks that the edited document survives a save and reopen in
 * a temporary library. The steps form a chain on the event loop, each one scheduling or calling
 * the next, and they share the sample list and the editor's latest capture. The first step that
 * fails prints its message and ends the loop with status 1; reaching the end of the chain gives
 * status 0.
 */
#include "selfcheck/EditorMeasurement.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPalette>
#include <QPixmap>
#include <QSaveFile>
#include <QTextCursor>
#include <QTimer>
#include <QUuid>
#include <QWindow>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include <quenbar/bindings.h>

#include "BackgroundWork.h"
#include "ProseEditor.h"
#include "theme/SystemColorScheme.h"
#include "selfcheck/ProcessFigures.h"
#include "theme/EditorTheme.h"
#include "theme/Spacing.h"

namespace {

using quenbar::bindings::BookLibrary;
using quenbar::editor::ProseEditor;
using quenbar::editor::ProseEditorInputs;
using quenbar::editor::ProseSnapshot;
using quenbar::editor::ProseTextView;

const std::string fixtureTitle = "A Study in Scarlet \u00B7 performance manuscript";
constexpr uint64_t fixtureWords = 150000;
constexpr size_t typedInputs = 500;
constexpr size_t heldRepeats = 60;
// 2 * 500 + 60 = 1,060. The printed messages spell these counts out and the percentile indexes
// assume 500 samples, so they must change together.
constexpr int insertedCharacters = 2 * typedInputs + heldRepeats;
// At most 12 typed inputs and 30 key repeats a second.
constexpr double typingIntervalMs = 1000.0 / 12;
constexpr double repeatIntervalMs = 1000.0 / 30;

struct Fixture {
    quenbar::ChapterSummary chapter;
    quenbar::Document document;
};

// The fixture's longest chapter, the first of equals; the library is only read.
Fixture readFixture(const QString& path) {
    // Checked before opening, because a library can be opened at a path that does not exist yet,
    // as saveAndReopen does.
    if (!QFileInfo::exists(path)) throw std::runtime_error(path.toStdString() + ": " + std::strerror(ENOENT));
    BookLibrary library(path.toStdString());
    std::optional<quenbar::ProjectSummary> book;
    for (quenbar::ProjectSummary& candidate : library.libraryProjects()) {
        // Both title and word count must match, so a book of the same name with other contents is
        // passed over.
        if (candidate.title == fixtureTitle && candidate.wordCount == fixtureWords) {
            book = std::move(candidate);
            break;
        }
    }
    if (!book)
        throw std::runtime_error("The library holds no book \u201C" + fixtureTitle + "\u201D of 150,000 words.");
    std::optional<quenbar::ChapterSummary> longest;
    // The strict comparison keeps the earlier of equals: with 900, 1,200 and 1,200 words the
    // second row wins.
    for (quenbar::ChapterSummary& chapter : library.libraryChapterRows(book->id))
        if (!longest || chapter.wordCount > longest->wordCount) longest = std::move(chapter);
    if (!longest) throw std::runtime_error("The book \u201C" + fixtureTitle + "\u201D has no chapters.");
    quenbar::Document document = library.libraryChapterDocument(longest->id);
    return {std::move(*longest), std::move(document)};
}

void printLine(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    // Flushed line by line, so finished figures can be read while later steps still run, even
    // through a pipe.
    std::fflush(stdout);
}

void printError(const QString& message) {
    std::fputs(message.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Drives the measurement from run, which blocks in the event loop while timers call the steps. The
// order is loadAndDraw, typing at the end, typing in the middle, holdKey, captureForSave and
// saveAndReopen. A step that calls fail must return without scheduling another.
class EditorMeasurement : public QObject {
public:
    explicit EditorMeasurement(Fixture fixture) : fixture_(std::move(fixture)) {}

    int run() {
        // Started before the theme and editor are made, so the load figure includes building them.
        clock_.start();
        const bool dark = SystemColorScheme().scheme() == ColorScheme::dark;
        const quenbar::editor::ProseTheme theme =
            EditorTheme::named(dark ? QStringLiteral("dark") : QStringLiteral("light")).proseTheme();
        ProseEditorInputs inputs;
        inputs.id = QString::fromStdString(fixture_.chapter.id);
        inputs.document = fixture_.document;
        inputs.theme = theme;
        inputs.smartTypography = true;
        inputs.manuscriptLanguage = QStringLiteral("und");
        // The edits only feed the save capture: nothing reaches a library.
        inputs.onEdit = [this](const quenbar::editor::ProseEdit& edit) { latestCapture_ = edit.capture; };

        window_.setWindowTitle(QString::fromStdString(fixture_.chapter.title));
        window_.resize(1024, 740);
        // The page around the text, as the chapter editor's column sets it off.
        QPalette page = window_.palette();
        page.setColor(QPalette::Window, theme.background);
        window_.setPalette(page);
        window_.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window_);
        layout->setContentsMargins(Space::xxl, Space::l, Space::xxl, Space::m);
        editor_ = new ProseEditor(&window_);
        layout->addWidget(editor_);
        editor_->apply(inputs);
        window_.show();
        window_.raise();
        window_.activateWindow();
        // The native window handle exists once the window has been shown, so the filter cannot be
        // installed earlier. Expose events go to this handle and not to the widget.
        window_.windowHandle()->installEventFilter(this);

        // Queued so that it starts inside exec; an exit requested before the loop runs would have
        // no effect.
        QTimer::singleShot(0, this, [this] { loadAndDraw(); });
        QApplication::exec();
        // No step has called end, so the loop stopped for another reason, such as the window being
        // closed.
        if (!status_) {
            printError(QStringLiteral("The measurement window was closed before the measurement ended"));
            return 1;
        }
        return *status_;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The cast holds because the filter is installed on the window's handle alone. An expose
        // event also comes when a window is hidden, hence the isExposed test.
        if (!firstFrameSeen_ && event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            firstFrameSeen_ = true;
            // Queued, so the window paints this expose first.
            QTimer::singleShot(0, this, [this] {
                firstFrameMs_ = processfigures::msSinceStart();
                residentAtFirstFrame_ = processfigures::residentBytes();
            });
        }
        // The event is only observed; returning true would keep it from the window, which would
        // then not paint.
        return false;
    }

private:
    double nowMs() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }
    ProseTextView& view() const { return *editor_->textView(); }
    // Qt counts the final paragraph separator as a character, so an empty document counts 1 and
    // has length 0 here.
    int textLength() const { return view().document()->characterCount() - 1; }

    void end(int status) {
        status_ = status;
        QCoreApplication::exit(status);
    }

    void fail(const QString& message) {
        printError(message);
        end(1);
    }

    void loadAndDraw() {
        // Applies the pending layout now, so the repaint below draws the text at its final size.
        window_.layout()->activate();
        view().setFocus();
        window_.repaint();
        // Taken before any typing; captureForSave compares the final length with it.
        initialLength_ = textLength();
        // The time runs from the clock's start in run, not from the start of this step.
        printLine(QStringLiteral("%1 words | load and draw %2 ms")
                      .arg(fixture_.chapter.wordCount)
                      .arg(static_cast<qint64>(nowMs())));
        const QString captureFolder = qEnvironmentVariable("QUENBAR_PERF_CAPTURE_DIR");
        // The image is taken after the load figure is printed, so it does not add to it. On false,
        // fail has already ended the run.
        if (!captureFolder.isEmpty() && !saveManuscriptImage(captureFolder)) return;
        typeAt(Position::end);
    }

    bool saveManuscriptImage(const QString& folder) {
        const QString failed = QStringLiteral("Could not save the manuscript image: ");
        std::error_code error;
        std::filesystem::create_directories(folder.toStdString(), error);
        if (error) {
            fail(failed + QString::fromStdString(error.message()));
            return false;
        }
        const QPixmap picture = window_.grab();
        if (picture.isNull()) {
            fail(QStringLiteral("Could not capture the visible manuscript"));
            return false;
        }
        // Encoded in memory first, which keeps an encoding failure apart from a file error and
        // gives the exact size to check the write against.
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) {
            fail(QStringLiteral("Could not encode the visible manuscript"));
            return false;
        }
        QSaveFile file(QDir(folder).filePath(QStringLiteral("manuscript-%1.png").arg(fixture_.chapter.wordCount)));
        // QSaveFile replaces the target only on commit, so a failed write leaves an earlier image
        // as it was.
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit()) {
            fail(failed + file.errorString());
            return false;
        }
        return true;
    }

    enum class Position { end, middle };

    void typeAt(Position position) {
        position_ = position;
        const int length = textLength();
        QTextCursor caret(view().document());
        // The middle is taken from the current length, which includes the first round's input:
        // 4,000 characters at the start make 4,500 by then, so the caret goes to 2,250.
        caret.setPosition(position == Position::end ? length : length / 2);
        view().setTextCursor(caret);
        view().ensureCursorVisible();
        samples_.clear();
        typeOnce();
    }

    // One input and the window's display, nothing else.
    double timedInput() {
        const double start = nowMs();
        view().insertText(QStringLiteral("a"));
        // Paints before returning, so the sample covers the display; update would leave the
        // painting to the event loop, outside the timing.
        window_.repaint();
        return nowMs() - start;
    }

    // Waits out the rest of the interval, with the event loop running.
    void paced(double sampleMs, double intervalMs, void (EditorMeasurement::*next)()) {
        // A 20 ms sample in an 83.3 ms interval leaves 63.3 ms, rounded up to 64 so the rate stays
        // within its limit. A sample longer than the interval waits 0 ms, but still goes through
        // the event loop.
        const double rest = std::max(0.0, intervalMs - sampleMs);
        QTimer::singleShot(std::chrono::milliseconds(static_cast<int>(std::ceil(rest))), Qt::PreciseTimer, this,
                           [this, next] { (this->*next)(); });
    }

    // Runs once per input and reschedules itself until the round is full, then prints the
    // percentiles and chooses the next step.
    void typeOnce() {
        const double sample = timedInput();
        samples_.push_back(sample);
        void (EditorMeasurement::*next)() = &EditorMeasurement::typeOnce;
        if (samples_.size() == typedInputs) {
            std::sort(samples_.begin(), samples_.end());
            // In the sorted samples index 249 is the 250th of 500, the 50% mark, and index 474 is
            // the 475th, the 95% mark.
            printLine(QString::asprintf("500 text inputs, %s | p50 %.1f ms p95 %.1f ms",
                                        position_ == Position::end ? "end" : "middle", samples_[249], samples_[474]));
            // holdKey counts from an empty list and does not clear it itself.
            samples_.clear();
            next = position_ == Position::end ? &EditorMeasurement::typeInMiddle : &EditorMeasurement::holdKey;
        }
        paced(sample, typingIntervalMs, next);
    }

    // Gives paced a step without arguments, which typeAt is not.
    void typeInMiddle() { typeAt(Position::middle); }

    // Leaves the caret where the middle round ended and types at the faster key repeat rate. Only
    // the last sample is printed, since delay that builds up over the repeats would show there.
    void holdKey() {
        const double sample = timedInput();
        samples_.push_back(sample);
        void (EditorMeasurement::*next)() = &EditorMeasurement::holdKey;
        if (samples_.size() == heldRepeats) {
            printLine(QString::asprintf("Held key, last of 60 repeats to display %.1f ms", sample));
            next = &EditorMeasurement::captureForSave;
        }
        paced(sample, repeatIntervalMs, next);
    }

    void captureForSave() {
        const double t0 = nowMs();
        // The length check shows that no input was lost or added. The capture is empty until the
        // editor reports an edit, and calling an empty std::function throws.
        if (textLength() != initialLength_ + insertedCharacters || !latestCapture_) {
            fail(QStringLiteral("The editor did not retain all 1,060 typed characters"));
            return;
        }
        const ProseSnapshot snapshot = latestCapture_();
        const double t1 = nowMs();
        const double t2 = nowMs();
        // The worker gets its own copy of the snapshot and does not touch the editor. The
        // background figure runs until the callback starts, so it includes any wait for the worker
        // and for delivery.
        quenbar::background::run(this, [snapshot] { return snapshot.document(); },
                                 [this, t0, t1, t2](const quenbar::Document& document) {
            const double background = nowMs() - t2;
            if (document.blocks.empty()) {
                fail(QStringLiteral("Captured an empty document"));
                return;
            }
            const double mainThread = t1 - t0;
            printLine(QString::asprintf("Save snapshot on main thread %.1f ms; background conversion %.1f ms",
                                        mainThread, background));
            // Chapters of up to 10,000 words get 8 ms, longer ones 30 ms. Meeting the budget
            // exactly already fails.
            const double budget = fixture_.chapter.wordCount < 10001 ? 8.0 : 30.0;
            if (mainThread >= budget) {
                fail(QString::asprintf("Main-thread save capture exceeded %.1f ms", budget));
                return;
            }
            saveAndReopen(document);
        });
    }

    void saveAndReopen(const quenbar::Document& document) {
        // A new random name for each run keeps the round trip apart from the fixture library and
        // from other runs.
        const QString folder = QDir::temp().filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
        const std::string path = QDir(folder).filePath(QStringLiteral("roundtrip.sqlite")).toStdString();
        // Called after the try block has been left, on failure as on success, so both libraries
        // are closed before their files go.
        const auto removeFolder = [&folder] { QDir(folder).removeRecursively(); };
        try {
            std::string chapterId;
            {
                // The inner scope closes this library before the next one opens, so the comparison
                // reads what was stored and not what this object still holds.
                BookLibrary library(path);
                const quenbar::ProjectSummary book = library.libraryCreateProject("Edited fixture");
                const std::vector<quenbar::ChapterSummary> chapters = library.libraryChapterRows(book.id);
                if (chapters.empty()) throw std::runtime_error("the new book has no chapter");
                chapterId = chapters.front().id;
                library.librarySaveDocument(chapterId, document);
            }
            BookLibrary reopened(path);
            const quenbar::Document stored = reopened.libraryChapterDocument(chapterId);
            // Equal counts are required first, which keeps both indexes in range in the loop
            // below.
            if (stored.blocks.size() != document.blocks.size())
                throw std::runtime_error("the reopened chapter has " + std::to_string(stored.blocks.size()) +
                                         " blocks, not " + std::to_string(document.blocks.size()));
            for (size_t i = 0; i < stored.blocks.size(); ++i)
                if (!(stored.blocks[i] == document.blocks[i]))
                    throw std::runtime_error("block " + std::to_string(i + 1) + " of the reopened chapter differs");
        } catch (const std::exception& error) {
            removeFolder();
            fail(QStringLiteral("Formatted save and reopen failed: ") + QString::fromUtf8(error.what()));
            return;
        }
        printLine(QStringLiteral("Reopened all 1,060 inserted characters and their formatted document"));
        // Both values come from the queued expose callback; without them the line is left out and
        // the run still succeeds.
        if (firstFrameMs_ && residentAtFirstFrame_)
            printLine(QString::asprintf("First painted frame of the chapter %lld ms after start | resident memory %llu MB",
                                        static_cast<long long>(*firstFrameMs_),
                                        static_cast<unsigned long long>(*residentAtFirstFrame_ / (1024 * 1024))));
        removeFolder();
        end(0);
    }

    Fixture fixture_;
    QElapsedTimer clock_;
    QWidget window_;
    // Owned by window_ as its child widget.
    ProseEditor* editor_ = nullptr;
    // Replaced on each edit, so it captures the state after the latest one.
    std::function<ProseSnapshot()> latestCapture_;
    int initialLength_ = 0;
    Position position_ = Position::end;
    // Shared by the typing rounds and the held key; its size tells each when it is done.
    std::vector<double> samples_;
    // Empty until end is called, which is how run tells a finished measurement from a closed
    // window.
    std::optional<int> status_;
    bool firstFrameSeen_ = false;
    std::optional<double> firstFrameMs_;
    std::optional<uint64_t> residentAtFirstFrame_;
};

}  // namespace

// Needs an existing QApplication, because the measurement holds a widget. A fixture that cannot be
// read returns 1 before any window appears.
int runEditorPerformanceHarness(const QString& libraryPath) {
    std::optional<Fixture> fixture;
    try {
        fixture = readFixture(libraryPath);
    } catch (const std::exception& error) {
        printError(QString::fromUtf8(error.what()));
        return 1;
    }
    EditorMeasurement measurement(std::move(*fixture));
    return measurement.run();
}
