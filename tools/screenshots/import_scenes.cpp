// The manuscript import sheet: its first screen with pasted text, and the chapter
// review of that text with one chapter opened.

#include <QPlainTextEdit>

#include "Backstage.h"
#include "scenes.h"
#include "transfer/ImportReviewChapterView.h"
#include "transfer/ManuscriptImportSheet.h"

namespace {

// Takes the import sheet from pasted text to its chapter review. Both scenes share one helper that
// fills the paste area, and the second goes on to split the text and open a chapter. The text has
// three headed chapters, and the first also holds a "* * *" line, a break inside a chapter rather
// than the start of another.
const char* pasted =
    "Chapter 1: The Lamp\n"
    "The keeper climbed the stair at dusk, as he had every night for thirty years.\n"
    "He trimmed the wick and watched the light go out across the water.\n"
    "* * *\n"
    "By morning the fog had come in, and the bell on the point rang without stopping.\n"
    "Chapter 2: The Boat\n"
    "Nobody on the island saw the boat until it was already on the rocks.\n"
    "Chapter 3: The Letter\n"
    "The letter came on the Thursday ferry, addressed in a hand he had not seen since the war.\n";

ManuscriptImportSheet& sheetWithPaste(Backstage& stage) {
    auto& sheet = stage.make<ManuscriptImportSheet>(stage.model());
    sheet.pasteArea()->setPlainText(QString::fromUtf8(pasted));
    stage.show(sheet, std::nullopt);
    settle(100);
    return sheet;
}

}  // namespace

QWidget& importSheet(Backstage& stage) { return sheetWithPaste(stage); }

QWidget& importReview(Backstage& stage) {
    ManuscriptImportSheet& sheet = sheetWithPaste(stage);
    sheet.findChapters();
    waitFor([&] { return sheet.reviewing(); }, "the chapter review");
    settle(100);
    const auto rows = sheet.findChildren<ImportReviewChapterView*>();
    // The paste holds three chapters, so fewer than two rows means the text was not split. The
    // check also guards the access to rows[0].
    if (rows.size() < 2) throw SceneError("the review has too few chapters");
    rows[0]->setExpanded(true);
    settle(200);
    return sheet;
}
