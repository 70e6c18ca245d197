// Comments attached to a selection, through the sheet or directly, and links that a
// plain click follows only for web and mail addresses.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextLayout>

#include <quenbar/bindings.h>

#include "CommentSheet.h"
#include "ProseTextView.h"

using namespace quenbar;
using namespace quenbar::editor;

namespace {

// A view inside a plain window, filled from HTML and read back as HTML or as a list of comments.
// The window matters because a comment sheet is found through its parent window.
struct Fixture {
    QWidget window;
    // Owned by the window as its Qt parent; the fixture never deletes it.
    ProseTextView* view = new ProseTextView(&window);
    std::vector<QUrl> opened;

    explicit Fixture(const std::string& html) {
        window.resize(600, 400);
        view->resize(600, 400);
        view->load(bindings::documentFromHtml(html));
        // Takes the place of opening a link, so that a followed link is recorded and nothing
        // leaves the test.
        view->linkOpener = [this](const QUrl& url) { opened.push_back(url); };
    }
    // Equal positions leave a bare caret: select(0, 0) clears the selection.
    void select(int from, int to) {
        QTextCursor cursor(view->document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);
    }
    // Covers the whole document with its marks, so equal strings before and after mean that
    // neither text nor comments changed.
    std::string html() const { return bindings::documentToHtml(AttributedDocument::document(*view->document())); }
    // The comments of the first paragraph's runs, as "text=note" pieces.
    QStringList comments() const {
        QStringList pieces;
        // Kept in a variable because the loop walks a list inside it; a temporary could be gone
        // before the first step.
        const Document text = AttributedDocument::document(*view->document());
        // Runs without a comment add nothing, so comparing the full list also shows that no other
        // text in the paragraph was marked.
        for (const TextRun& run : text.blocks.at(0).runs)
            for (const Mark& mark : run.marks)
                if (const auto* comment = std::get_if<Mark::comment>(&mark.value))
                    pieces << QString::fromStdString(run.text + "=" + comment->note);
        return pieces;
    }
    // The middle of a character, in the viewport.
    QPoint pointAt(int position) const {
        // Averages the caret's place before and after the character. Both must lie on the same
        // line, or the point falls on neither. cursorRect() works in viewport coordinates, which
        // is what mouse events sent to the viewport need.
        QTextCursor cursor(view->document());
        cursor.setPosition(position);
        const QRect before = view->cursorRect(cursor);
        cursor.setPosition(position + 1);
        const QRect after = view->cursorRect(cursor);
        return QPoint((before.center().x() + after.center().x()) / 2, before.center().y());
    }
};

// 31 characters. The tests count on "fog" at 4 to 6, "came" at 8 to 11 and "up" at 13 and 14.
const char* chapter = "<p>The fog came up from the river.</p>";

// A sheet is a window of its own even with a parent, so it is looked for among the top-level
// widgets. Checking visibility and parent skips closed sheets and those of other windows; null
// means none is open.
CommentSheet* openSheet(QWidget& window) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* sheet = qobject_cast<CommentSheet*>(top); sheet && sheet->isVisible() && sheet->parentWidget() == &window)
            return sheet;
    return nullptr;
}

}  // namespace

class ProseAnnotationsTest : public QObject {
    Q_OBJECT

private slots:
    void aCommentCoversTheRangeAsOneStep() {
        Fixture f(chapter);
        // The range is a location and a length: 4 and 3 cover positions 4 to 6, and the selection
        // afterwards ends at 7.
        f.view->attachComment({4, 3}, QStringLiteral("  Thicker? "));
        // The core trims the note and gives the mark its id.
        QCOMPARE(f.comments(), QStringList{"fog=Thicker?"});
        QCOMPARE(f.view->textCursor().selectionStart(), 4);
        QCOMPARE(f.view->textCursor().selectionEnd(), 7);
        QCOMPARE(f.view->undoActionName(), QStringLiteral("Add comment"));
        // The tint shows at once, over the commented characters only.
        const QTextLayout* layout = f.view->document()->begin().layout();
        bool tinted = false;
        for (const QTextLayout::FormatRange& range : layout->formats())
            if (range.format.background().color() == f.view->theme().commentTint) {
                QCOMPARE(range.start, 4);
                QCOMPARE(range.length, 3);
                tinted = true;
            }
        // The loop passes without a check when no range has the tint, so its presence is asserted
        // separately.
        QVERIFY(tinted);
        f.view->undo();
        QVERIFY(f.comments().isEmpty());
        // One undo empties the history, which proves that text mark and note were added as a
        // single step.
        QVERIFY(!f.view->document()->isUndoAvailable());
    }

    void aNewCommentReplacesAnOldOneWhereTheyOverlap() {
        Fixture f(chapter);
        f.view->attachComment({4, 8}, QStringLiteral("first"));  // "fog came"
        // The ranges 4 to 11 and 8 to 14 share "came". The later comment takes it, and the first
        // shrinks to "fog " with its trailing space.
        f.view->attachComment({8, 7}, QStringLiteral("second"));  // "came up"
        QCOMPARE(f.comments(), (QStringList{"fog =first", "came up=second"}));
    }

    void nothingIsAttachedOutsideTheTextOrWithoutANote_data() {
        QTest::addColumn<int>("location");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("note");
        QTest::newRow("blank note") << 4 << 3 << QStringLiteral(" \t\n ");
        QTest::newRow("empty note") << 4 << 3 << QString();
        QTest::newRow("empty range") << 4 << 0 << QStringLiteral("note");
        QTest::newRow("negative length") << 4 << -2 << QStringLiteral("note");
        QTest::newRow("no location") << -1 << 3 << QStringLiteral("note");
        // The start at 30 is still inside the 31 characters, but 30 + 10 = 40 is not. The range is
        // refused whole, not shortened to fit.
        QTest::newRow("past the end") << 30 << 10 << QStringLiteral("note");
    }
    void nothingIsAttachedOutsideTheTextOrWithoutANote() {
        QFETCH(int, location);
        QFETCH(int, length);
        QFETCH(QString, note);
        Fixture f(chapter);
        const std::string before = f.html();
        f.view->attachComment({location, length}, note);
        QCOMPARE(f.html(), before);
        // A refused comment must not leave an empty step that the writer would have to undo.
        QVERIFY(!f.view->document()->isUndoAvailable());
    }

    void theSheetAsksForTheNoteOfTheSelection() {
        Fixture f(chapter);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // Without a selection there is nothing to comment on, so the request is ignored.
        f.view->promptForComment();
        QVERIFY2(!openSheet(f.window), "no sheet without a selection");

        f.select(4, 7);
        // Returns while the sheet is still open, which is what lets the lines below type into it.
        // The sheet blocks its window by modality, not by holding up the caller.
        f.view->promptForComment();
        CommentSheet* sheet = openSheet(f.window);
        QVERIFY(sheet);
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->findChild<QLabel*>("comment-selection")->text(), QStringLiteral("fog"));
        QCOMPARE(sheet->noteField()->placeholderText(), QStringLiteral("Add a note…"));
        QCOMPARE(sheet->noteField()->accessibleName(), QStringLiteral("Comment"));
        // Being the default button is what makes Return in the note field add the comment further
        // down.
        QVERIFY(sheet->addButton()->isDefault());
        // The writer moves the caret meanwhile: the comment still goes where the sheet was asked for.
        f.select(0, 0);
        QTest::keyClicks(sheet->noteField(), QStringLiteral("Which river?"));
        QTest::keyClick(sheet->noteField(), Qt::Key_Return);
        QCOMPARE(f.comments(), QStringList{"fog=Which river?"});
    }

    void theSheetSpeaksTheInterfaceLanguage() {
        Fixture f(chapter);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        quenbar::bindings::setInterfaceLanguage("de");
        f.select(4, 7);
        f.view->promptForComment();
        CommentSheet* sheet = openSheet(f.window);
        // The sheet took its wording when it was built, so the language can be reset before the
        // checks, where a failure would otherwise leave German set for the next test.
        quenbar::bindings::setInterfaceLanguage("en");
        QVERIFY(sheet);
        QCOMPARE(sheet->windowTitle(), QStringLiteral("Auswahl kommentieren"));
        QCOMPARE(sheet->noteField()->placeholderText(), QStringLiteral("Notiz hinzufügen …"));
        QCOMPARE(sheet->noteField()->accessibleName(), QStringLiteral("Kommentar"));
        QCOMPARE(sheet->addButton()->text(), QStringLiteral("Hinzufügen"));
        // Closes the sheet without adding a comment.
        sheet->reject();
    }

    void cancellingTheSheetChangesNothing() {
        Fixture f(chapter);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        const std::string before = f.html();
        f.select(4, 7);
        f.view->promptForComment();
        CommentSheet* sheet = openSheet(f.window);
        QVERIFY(sheet);
        QTest::keyClicks(sheet->noteField(), QStringLiteral("never mind"));
        // Escape discards the typed note along with the sheet.
        QTest::keyClick(sheet->noteField(), Qt::Key_Escape);
        QCOMPARE(f.html(), before);
    }

    void onlyWebAndMailLinksAreHandedOn_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://example.com/map?x=1" << true;
        QTest::newRow("http") << "http://example.com" << true;
        QTest::newRow("mailto") << "mailto:editor@example.com" << true;
        // The scheme is matched without regard to case.
        QTest::newRow("capital scheme") << "HTTPS://example.com" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        // Being on the list is what counts, so even a scheme carrying the program's own name is
        // not handed on.
        QTest::newRow("custom handler") << "quenbar://open" << false;
        QTest::newRow("no scheme") << "example.com/page" << false;
        // The space in the host makes the URL invalid, although the scheme alone would pass.
        QTest::newRow("not a URL") << "http://exa mple.com" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyWebAndMailLinksAreHandedOn() {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        Fixture f(chapter);
        // Calls the handler directly, so the rows test the choice of schemes apart from any mouse
        // handling.
        f.view->clickedOnLink(link);
        QCOMPARE(f.opened.size(), opens ? 1u : 0u);
        // The expected scheme is the part before the first colon in lower case, because QUrl
        // stores schemes that way: "HTTPS" is compared as "https".
        if (opens) QCOMPARE(f.opened.front().scheme(), link.section(u':', 0, 0).toLower());
    }

    void aPlainClickOnALinkFollowsIt() {
        // The visible text is "See the map or this.", with the first link at 4 to 10 and the
        // second at 15 to 18.
        Fixture f("<p>See <a href=\"https://example.com/map\">the map</a> or <a href=\"javascript:alert(1)\">this</a>.</p>");
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QWidget* viewport = f.view->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, f.pointAt(6));
        QCOMPARE(f.opened, std::vector<QUrl>{QUrl("https://example.com/map")});
        QVERIFY(!f.view->textCursor().hasSelection());
        // The other link is only text.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, f.pointAt(18));
        QCOMPARE(f.opened.size(), 1u);
        // Extending the selection, or a click beside the link, opens nothing.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, f.pointAt(6));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, f.pointAt(1));
        QCOMPARE(f.opened.size(), 1u);
    }

    void dragOverALinkSelectsWithoutOpening() {
        Fixture f("<p>See <a href=\"https://example.com/map\">the map</a> now.</p>");
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QWidget* viewport = f.view->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, f.pointAt(5));
        // A move reports no button of its own, but the left one is passed as held, and that is
        // what makes it a drag. Both ends, 5 and 10, lie inside the link, so the drag is what
        // prevents the opening.
        QMouseEvent move(QEvent::MouseMove, f.pointAt(10), viewport->mapToGlobal(f.pointAt(10)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, f.pointAt(10));
        QVERIFY(f.view->textCursor().hasSelection());
        QVERIFY(f.opened.empty());
    }

    void thePointerIsAHandOverLinksOnly() {
        Fixture f("<p>See <a href=\"https://example.com/map\">the map</a> now.</p>");
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QWidget* viewport = f.view->viewport();
        // Sends a move with no button held and returns the cursor shape that the viewport then
        // has.
        auto hover = [&](int position) {
            QMouseEvent move(QEvent::MouseMove, f.pointAt(position), viewport->mapToGlobal(f.pointAt(position)),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            return viewport->cursor().shape();
        };
        // The calls go in and out of the link at 4 to 10, so the shape has to change back each
        // time and not just once.
        QCOMPARE(hover(6), Qt::PointingHandCursor);
        QCOMPARE(hover(1), Qt::IBeamCursor);
        QCOMPARE(hover(9), Qt::PointingHandCursor);
        QCOMPARE(hover(14), Qt::IBeamCursor);
    }
};

QTEST_MAIN(ProseAnnotationsTest)
#include "prose_annotations_test.moc"
