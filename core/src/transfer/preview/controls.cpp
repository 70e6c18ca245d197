/*
 * Builds the preview's labels, typeface choices and starting style from constants, afresh on each
 * call and with no shared state.
 */
#include "transfer/preview/controls.h"

namespace quenbar::preview {

// The bytes C3 97 are the multiplication sign in UTF-8. A hex escape takes in every hex digit
// after it, so the space behind \x97 also ends the escape.
PreviewControls preview_controls() {
    return PreviewControls{
        .title = "Preview",
        .typefaces = {{PreviewTypeface::timesNewRoman, "Times New Roman"},
                      {PreviewTypeface::courierNew, "Courier New"},
                      {PreviewTypeface::georgia, "Georgia / Sans"}},
        .doubleLabel = "2\xC3\x97 spacing",
        .oneAndHalfLabel = "1.5\xC3\x97 spacing",
        .spacingTooltip = "Toggle line spacing",
        .twelveLabel = "12pt",
        .fourteenLabel = "14pt",
        .printLabel = "Print / Save as PDF",
        .printTooltip = "Opens the print dialog. For a PDF file, use the Export screen.",
        .chaptersLabel = "Chapters",
        .readingViewLabel = "Reading view",
        .empty = "No chapter content to preview yet",
    };
}

PreviewStyle sample_proposed_edit() {
    return PreviewStyle{PreviewTypeface::timesNewRoman, PreviewSpacing::double_, PreviewSize::twelve};
}

}  // namespace quenbar::preview
