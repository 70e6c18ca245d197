/*
 * Builds the texts of the preview's controls, and a fixed style of Times New Roman, double spacing
 * and twelve point. Both are made anew on each call and no state is kept.
 */
#include "preview/controls.h"

#include "localization.h"

namespace quenbar::preview {

PreviewControls preview_controls() {
    // Typeface names and point sizes go in as they are. "\xC3\x97" is the multiplication sign in
    // UTF-8; the space after it ends the hex escape, which would otherwise take in any hex digits
    // that follow.
    return PreviewControls{
        .title = localization::text("Preview"),
        .typefaces = {{PreviewTypeface::timesNewRoman, "Times New Roman"},
                      {PreviewTypeface::courierNew, "Courier New"},
                      {PreviewTypeface::georgia, "Georgia / Sans"}},
        .doubleLabel = localization::text("2\xC3\x97 spacing"),
        .oneAndHalfLabel = localization::text("1.5\xC3\x97 spacing"),
        .spacingTooltip = localization::text("Toggle line spacing"),
        .twelveLabel = "12pt",
        .fourteenLabel = "14pt",
        .printLabel = localization::text("Print / Save as PDF"),
        .printTooltip = localization::text("Opens the print dialog. For a PDF file, use the Export screen."),
        .chaptersLabel = localization::text("Chapters"),
        .readingViewLabel = localization::text("Reading view"),
        .empty = localization::text("No chapter content to preview yet"),
    };
}

PreviewStyle sample_proposed_edit() {
    return PreviewStyle{PreviewTypeface::timesNewRoman, PreviewSpacing::double_, PreviewSize::twelve};
}

}  // namespace quenbar::preview
