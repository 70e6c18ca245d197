// What the search screens ask of the model, over a real library: a reveal belongs
// to the chapter it was found in, and a chapter changed behind the editor's back
// is opened afresh only when it is the open one.

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <quenbar/bindings.h>

#include "library/LibraryModel.h"

// Each test starts from a fresh library holding one book with two chapters, the first of them
// open.
class LibraryModelSearchTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // The model works on this object by reference, so it has to outlive model_.
    std::unique_ptr<QSettings> prefs_;
    std::unique_ptr<LibraryModel> model_;
    // Chapter ids in list order: [0] is the one createBook opened, [1] is "Two", added after it.
    std::vector<std::string> chapters_;

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        prefs_ = std::make_unique<QSettings>(dir_->filePath("prefs.ini"), QSettings::IniFormat);
        model_ = std::make_unique<LibraryModel>(dir_->filePath("library.sqlite").toStdString(), *prefs_, std::nullopt,
                                                nullptr, nullptr);
        model_->createBook("Book", "en");
        chapters_ = {*model_->openChapterID()};
        // Added through the library, not the model, so chapter [0] stays the open one; the reload
        // below makes the list show "Two".
        chapters_.push_back(model_->library()->libraryAddChapter(*model_->selectedBookID(), "Two", chapters_[0]).id);
        model_->chapterList().reload();
    }
    // Reverse order of creation: the model lets go of the settings and the database before their
    // folder is removed.
    void cleanup() {
        model_.reset();
        prefs_.reset();
        dir_.reset();
    }

    void aRevealBelongsToTheChapterItWasFoundIn() {
        const quenbar::TextSpan span{0, 4, 9};
        model_->setSearchReveal(span);
        model_->setSearchRevealRevision(model_->searchRevealRevision() + 1);
        QSignalSpy revealed(model_.get(), &LibraryModel::searchRevealChanged);
        // Selecting the chapter that is already open keeps the reveal. The spy counts from after
        // the setter, so its single signal below is the reveal being dropped.
        model_->selectChapter(chapters_[0]);
        QCOMPARE(model_->searchReveal(), std::optional(span));
        model_->selectChapter(chapters_[1]);
        QCOMPARE(model_->searchReveal(), std::nullopt);
        QCOMPARE(revealed.size(), 1);
        // The counter only grows, so the next reveal is applied whatever came before.
        QCOMPARE(model_->searchRevealRevision(), int64_t(1));
    }

    void aChangedChapterIsOpenedAgainOnlyWhenItIsOpen() {
        auto& library = *model_->library();
        // The token changes when a document is opened afresh, which lets the test tell a reopening
        // from an untouched editor.
        const std::string token = *model_->openToken();
        library.librarySaveDocument(chapters_[1], quenbar::bindings::documentFromHtml("<p>Two new words.</p>"));
        model_->chapterChanged(chapters_[1]);
        QCOMPARE(model_->openToken(), std::optional(token));
        // The list is refreshed even for a chapter that isn't open: "Two new words." counts as 3.
        QCOMPARE(model_->chapterList().chapters()[1].wordCount, uint64_t(3));

        library.librarySaveDocument(chapters_[0], quenbar::bindings::documentFromHtml("<p>The tide came in.</p>"));
        model_->chapterChanged(chapters_[0]);
        QVERIFY(model_->openToken() != token);
        QCOMPARE(model_->openChapterID(), std::optional(chapters_[0]));
        QCOMPARE(LibraryModel::plainText(model_->document()), std::string("The tide came in."));
        QCOMPARE(model_->wordCount(), uint64_t(4));
        QCOMPARE(model_->chapterList().chapters()[0].wordCount, uint64_t(4));
        QCOMPARE(model_->saveState(), LibraryModel::SaveState::saved);
    }
};

QTEST_MAIN(LibraryModelSearchTest)
#include "library_model_search_test.moc"
