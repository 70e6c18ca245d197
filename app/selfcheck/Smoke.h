#pragma once
// The self check's expectations, waits and typing, shared by its phases. Every
// expectation names what it checks; the first that fails ends the run.

#include <QMutex>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <quenbar/bindings.h>
#include <quenbar/records.h>

#include "library/LibraryModel.h"

namespace quenbar::editor {
class ProseTextView;
}

namespace smoke {

// A failed expectation; whatever prints it prints its description.
struct SmokeFailure : std::exception {
    explicit SmokeFailure(std::string text) : description(std::move(text)) {}
    std::string description;
    const char* what() const noexcept override { return description.c_str(); }
};

// Injected storage failures, shared by a phase (main thread) and the save queue.
class SmokeFailures {
public:
    struct DiskFull : std::exception {
        const char* what() const noexcept override { return "The disk is full (smoke test)."; }
    };
    void setLeft(int count);
    int remaining();
    // Throws DiskFull while failures are left, using one up.
    void check();

private:
    QMutex lock_;
    int left_ = 0;
};

// The standard text of values in expectation messages.
std::string smokeText(int64_t value);
std::string smokeText(uint64_t value);
std::string smokeText(int value);
std::string smokeText(uint32_t value);
std::string smokeText(bool value);
std::string smokeText(const std::string& value);
std::string smokeText(const quenbar::Document& value);
std::string smokeText(quenbar::Stage value);
std::string smokeText(quenbar::RailPanel value);
std::string smokeText(quenbar::ChapterStatus value);
std::string smokeText(quenbar::Milestone value);
std::string smokeText(LibraryModel::Workspace value);
std::string smokeText(LibraryModel::LibrarySection value);
std::string smokeText(LibraryModel::SaveState value);
std::string smokeText(const quenbar::ChapterList& value);
std::string smokeText(const std::vector<bool>& values);
template <class T>
std::string smokeText(const std::optional<T>& value);
template <class T>
std::string smokeText(const std::vector<T>& values);
template <class T>
std::string smokeText(const std::set<T>& values);

template <class Values>
std::string listText(const Values& values) {
    std::string text = "[";
    for (const auto& value : values) text += (text.size() > 1 ? ", " : "") + smokeText(value);
    return text + "]";
}
template <class T>
std::string smokeText(const std::optional<T>& value) {
    return value ? smokeText(*value) : std::string("nil");
}
template <class T>
std::string smokeText(const std::vector<T>& values) {
    return listText(values);
}
template <class T>
std::string smokeText(const std::set<T>& values) {
    return listText(values);
}

// Fails with what, ": expected ", the expected value, ", got " and the observed one.
template <class T>
void expect(const T& observed, const std::type_identity_t<T>& expected, const std::string& what) {
    if (observed == expected) return;
    throw SmokeFailure(what + ": expected " + smokeText(expected) + ", got " + smokeText(observed));
}

// A check whose failure text is fixed.
void require(bool condition, const std::string& message);

// The first layout of the stage; fails when there is none.
const quenbar::StageLayout& layoutFor(quenbar::Stage stage, const std::vector<quenbar::StageLayout>& layouts);

enum class StageStep { previous, next, first, last };
// The neighbour of a stage in an ordered list, wrapping round at both ends.
std::optional<quenbar::Stage> stageStep(StageStep direction, quenbar::Stage stage,
                                        const std::vector<quenbar::Stage>& stages);

// Runs the event loop for the given seconds.
void pumpRunLoop(double seconds);
// Runs the event loop in 10 ms steps until the condition holds or the limit passes; the
// condition is asked once more at the deadline. An exception counts as not yet.
void waitUntil(const std::string& what, double limitSeconds, const std::function<bool()>& condition);

// The plain text the editor reports for a document: its blocks' run texts, joined by "\n".
QString editText(const quenbar::Document& document);
// An edit as the editor reports it, carrying the given id.
quenbar::editor::ProseEdit editWith(const std::string& id, const quenbar::Document& document);
// Types the HTML into the chapter open in the model; returns the typed document.
quenbar::Document typeIntoOpenChapter(LibraryModel& model, const std::string& html);

// Save and open operations that fail while the injector has failures left.
LibraryModel::SaveDocument defaultSave();
LibraryModel::OpenDocument defaultOpen();
LibraryModel::SaveDocument failingSave(std::shared_ptr<SmokeFailures> failures);
LibraryModel::OpenDocument failingOpen(std::shared_ptr<SmokeFailures> failures);

// The first prose text view depth first, the view itself before its children.
quenbar::editor::ProseTextView* findProseTextView(QWidget* view);
// Waits up to 5 s until the editor in the host shows the text, or is gone when none is expected.
void waitForEditorText(const std::optional<std::string>& expected, const std::string& what, QWidget* host);

// Whether this session has a window server (xcb or wayland) rather than the offscreen stand-in.
bool hasWindowServer();
// A top-level window for a check: made, laid out, never put on screen.
void keepOffScreen(QWidget* window);

}  // namespace smoke
