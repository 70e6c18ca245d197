// The chapter title field over a real library in a temporary folder, renaming
// through a small stand-in for the library model's chapter rename.

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <quenbar/bindings.h>

#include "draft/ChapterTitle.h"
#include "support/themed_test.h"

using Library = quenbar::bindings::BookLibrary;

// The title field reports an edit through its callback, the callback stores it and hands the
// stored chapter back, and the tests compare three things: the field's text, the library's title
// and the list of renames. A second field exists only to take the focus away.
class ChapterTitleBarTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> themed_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Library> library_;
    std::string book_;
    // Every title the field asked to store, in order, so a test can also see that nothing was
    // asked for.
    std::vector<std::string> renames_;
    std::unique_ptr<QWidget> window_;
    ChapterTitle* title_ = nullptr;
    QLineEdit* elsewhere_ = nullptr;

    std::vector<std::string> ids_;

    // Reads the library anew on each call, so it shows the stored title and not what the field
    // holds. An id that is no longer in the book gives an empty summary.
    quenbar::ChapterSummary chapter(size_t index) {
        for (const auto& row : library_->libraryChapterRows(book_))
            if (row.id == ids_.at(index)) return row;
        return {};
    }

private slots:
    void init() {
        themed_ = std::make_unique<ThemeFixture>();
        dir_ = std::make_unique<QTemporaryDir>();
        library_ = std::make_unique<Library>(dir_->filePath("library.sqlite").toStdString());
        book_ = library_->booksCreate(quenbar::NewBook{"The Long Field", "en"}).id;
        const auto barn = library_->libraryAddChapter(book_, "The Barn", std::nullopt);
        // The barn is added first because its id places the second chapter. Index 0 is therefore
        // "The Barn" and index 1 "The Well".
        ids_ = {barn.id, library_->libraryAddChapter(book_, "The Well", barn.id).id};
        renames_.clear();

        window_ = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window_.get());
        // As the library model does: rename, then hand the field the chapter read again.
        title_ = new ChapterTitle(
            chapter(0),
            [this](const quenbar::ChapterSummary& renamed, const std::string& text) {
                // Recorded before it is stored. The callback reaches title_ through this, so it
                // finds the finished field although the pointer is assigned only after the
                // constructor returns.
                renames_.push_back(text);
                library_->libraryRenameChapter(renamed.id, text);
                for (const auto& row : library_->libraryChapterRows(book_))
                    if (row.id == renamed.id) title_->setChapter(row);
            },
            window_.get());
        elsewhere_ = new QLineEdit(window_.get());
        column->addWidget(title_);
        column->addWidget(elsewhere_);
        window_->resize(520, 120);
        window_->show();
        window_->activateWindow();
        // Keyboard focus works only in an active window, so the focus checks would be unreliable
        // without this wait.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        elsewhere_->setFocus();
        QVERIFY(!title_->focused());
    }
    void cleanup() {
        // The window goes first because the field's callback uses the library, and the library
        // goes before the folder that holds its file.
        window_.reset();
        library_.reset();
        dir_.reset();
        themed_.reset();
    }

    void typingRenamesWithTheTitleTrimmed() {
        QCOMPARE(title_->text(), QStringLiteral("The Barn"));
        QCOMPARE(title_->placeholderText(), QStringLiteral("Chapter title"));
        title_->setFocus();
        QVERIFY(title_->focused());
        // With everything selected, the first key replaces the old title instead of adding to it.
        title_->selectAll();
        QTest::keyClicks(title_, "  Hay ");
        QCOMPARE(chapter(0).title, std::string("Hay"));
        // The callback has already handed back "Hay", yet the field keeps the spaces while it has
        // the focus, so typing is not disturbed.
        QCOMPARE(title_->text(), QStringLiteral("  Hay "));
        // Each edit whose trimmed text differs renames; the trailing space did not.
        QCOMPARE(renames_, (std::vector<std::string>{"H", "Ha", "Hay"}));

        // Leaving the field swaps the typed text for the stored title.
        elsewhere_->setFocus();
        QVERIFY(!title_->focused());
        QCOMPARE(title_->text(), QStringLiteral("Hay"));
    }

    void blankOrSameTitleStoresNothing() {
        title_->setFocus();
        title_->clear();
        QTest::keyClicks(title_, "   ");
        // Neither step before this nor this one may rename: blank text is no title, and this text
        // equals the stored one.
        title_->setText("The Barn");
        QVERIFY(renames_.empty());
        title_->clear();
        // Return gives up the focus, and a field left blank goes back to the stored title.
        QTest::keyClick(title_, Qt::Key_Return);
        QVERIFY(!title_->focused());
        QCOMPARE(title_->text(), QStringLiteral("The Barn"));
        QCOMPARE(chapter(0).title, std::string("The Barn"));
    }

    void storedTitleIsFollowedOnlyWhileNotFocused() {
        // Only this copy is changed, not the library, so the test plays the part of a rename made
        // somewhere else.
        auto renamed = chapter(0);
        renamed.title = "Outside";
        title_->setChapter(renamed);
        QCOMPARE(title_->text(), QStringLiteral("Outside"));

        title_->setFocus();
        title_->setText("Typing");
        renamed.title = "Elsewhere";
        title_->setChapter(renamed);
        QCOMPARE(title_->text(), QStringLiteral("Typing"));

        // Another chapter replaces the text even while focused.
        title_->setChapter(chapter(1));
        // The rule that protects typing holds for the same chapter id only.
        QCOMPARE(title_->text(), QStringLiteral("The Well"));
        QVERIFY(title_->focused());
    }
};

QTEST_MAIN(ChapterTitleBarTest)
#include "chapter_title_bar_test.moc"
