#pragma once
// The bar beside a selection in the chapter editor, 28 points tall and 6 points off
// the selection: above it when there is room, else below, else at the end of the
// chapter title row. Its "Look up" opens the story-bible look-up with the selected
// words. The same look-up opens from the title row's "Story bible" button.

#include <optional>

#include <QFrame>
#include <QString>

#include "ProseEdit.h"

class LibraryModel;
class StyledButton;
namespace quenbar::editor {
class ProseTextView;
}

class SelectionToolbar : public QFrame {
    Q_OBJECT
public:
    static constexpr int barHeight = 28;
    static constexpr int gap = 6;
    static constexpr int longestLookUp = 256;

    SelectionToolbar(LibraryModel& model, quenbar::editor::ProseTextView* view, QWidget* parent = nullptr);

    // Where the bar's top goes over the editor, or none when it fits neither above nor below.
    static std::optional<qreal> toolbarTop(const std::optional<quenbar::editor::ProseSelection>& selection);
    // The bar's left edge for its width, centred on the selection and kept inside the surface.
    static qreal barLeft(qreal centerX, qreal barWidth, qreal surfaceWidth);
    // The words the look-up gets: the selection of 1 to 256 UTF-16 units, else nothing.
    static QString lookUpWords(const quenbar::editor::ProseTextView* view);

    StyledButton* lookUp() const { return lookUp_; }
    // Opens the look-up with the selected words, anchored under `anchor`.
    static void openLookUp(LibraryModel& model, const quenbar::editor::ProseTextView* view, QWidget* anchor);
    // The rewrite sheet for the selection, or the writing-AI settings while they are not ready.
    static void openRewrite(LibraryModel& model, quenbar::editor::ProseTextView* view, QWidget* window);
    // The copilot sheet with the selected words attached; nothing without a selection.
    static void openCopilot(LibraryModel& model, quenbar::editor::ProseTextView* view, QWidget* window);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LibraryModel& model_;
    quenbar::editor::ProseTextView* view_;
    StyledButton* lookUp_;
};
