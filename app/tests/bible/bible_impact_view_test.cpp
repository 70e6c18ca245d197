// The continuity impact sheet over a real library with writing AI off, so that meaning
// search has no sentence model: the name and alias matches are listed with the
// sheet's note, a passage opens marked in the chapter editor, and a passage of a chapter
// saved since the search asks for a refresh first.

#include <QtTest>

#include <memory>

#include "bible/BibleImpactView.h"
#include "bible/StoryBibleEntryView.h"
#include "bible/StoryBibleView.h"
#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "support/planning_fixture.h"

class BibleImpactViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;
    std::vector<std::string> chapters_;
    quenbar::BibleEntry entry_;

    LibraryModel& model() { return *fixture_->model; }
    LibraryModel::Library& library() { return fixture_->library(); }

    std::unique_ptr<BibleImpactView> openSheet() {
        // The sheet searches with entry_, whose name and aliases are the terms to be found.
        auto sheet = std::make_unique<BibleImpactView>(model(), *model().selectedBook(), entry_);
        sheet->show();
        // Gives null if the search is still going after 20 seconds, so callers verify the pointer
        // before using it.
        if (!QTest::qWaitFor([&] { return !sheet->loading(); }, 20000)) return nullptr;
        return sheet;
    }

private slots:
    void init() {
        fixture_ = std::make_unique<PlanningFixture>();
        chapters_ = fixture_->nameChapters({"Arrival", "Storm", "Harbour"});
        // Each line break starts a new block, so "Bobby" in the second chapter stands in block 1.
        // The third chapter holds neither the name nor an alias.
        library().librarySaveText(chapters_[0], "Robert reached the lighthouse.\nThe keeper waved.");
        library().librarySaveText(chapters_[1], "The storm came.\nBobby held the rope.");
        library().librarySaveText(chapters_[2], "Nobody came to the harbour.");
        const std::string id = library().bibleCreateEntry(fixture_->bookId(), quenbar::EntryType::character).id;
        library().bibleRenameEntry(id, "Robert");
        library().bibleSetData(id, {quenbar::FieldValue{"aliases", "Rob; Bobby"}});
        entry_ = library().bibleById(id);
        // The chapters were saved directly through the library, so the model's list has to be
        // reloaded to know them.
        model().chapterList().reload();
    }
    void cleanup() { fixture_.reset(); }

    void nameAndAliasMatchesWithTheNote() {
        auto sheet = openSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->message(),
                 QStringLiteral("Showing name and alias matches. This language has no installed semantic model."));
        // "Robert" also begins with the alias "Rob" but counts as one passage, and "Bobby" is the
        // other, which makes two.
        QCOMPARE(sheet->hits().size(), std::size_t(2));
        QCOMPARE(sheet->hits()[0].chapter, chapters_[0]);
        QCOMPARE(sheet->hits()[1].chapter, chapters_[1]);
        QCOMPARE(sheet->hits()[1].span.block, uint32_t(1));
        // One button for each hit, so no match is found without being offered.
        QCOMPARE(sheet->hitButtons().size(), std::size_t(2));
    }

    void aPassageOpensMarkedUnlessItsChapterChanged() {
        auto sheet = openSheet();
        QVERIFY(sheet);
        // A copy, so that it still describes the old search after the chapter is saved again.
        const BibleImpactHit hit = sheet->hits()[1];
        // "Bobby" stays at the same place in the new text, so the refusal must come from the
        // chapter having been saved and not from a passage that can no longer be found.
        library().librarySaveText(chapters_[1], "The storm came.\nBobby held the rope tight.");
        sheet->openHit(hit);
        QCOMPARE(sheet->message(), QStringLiteral("This chapter changed. Refresh to locate the passage."));
        // A refused passage leaves the sheet open, so that the refresh can be done from it.
        QVERIFY(sheet->isVisible());

        sheet->refreshSearch();
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->loading(), 20000);
        const int64_t before = model().searchRevealRevision();
        // The hit is taken from the new list, because the old copy still belongs to the text
        // before the save.
        sheet->openHit(sheet->hits()[1]);
        QCOMPARE(model().screenId(), std::string(LibraryModel::draftScreenId));
        QCOMPARE(model().openChapterID(), std::optional(chapters_[1]));
        QCOMPARE(model().searchReveal(), std::optional(sheet->hits()[1].span));
        // The revision has to rise by exactly one for each opened passage, which lets the editor
        // notice a reveal even of the same span.
        QCOMPARE(model().searchRevealRevision(), before + 1);
        QCOMPARE(sheet->result(), int(QDialog::Accepted));
    }

    void theEntryScreenOpensTheSheetsItOffers() {
        auto page = fixture_->page("story-bible:");
        auto* screen = qobject_cast<StoryBibleView*>(page->content());
        QVERIFY(screen);
        screen->select(entry_.id);
        StoryBibleEntryView* view = screen->entryView();
        QCOMPARE(view->impactButton()->text(), QStringLiteral("Trace continuity impact…"));
        view->impactButton()->click();
        // The sheet is looked for among the page's children and may appear only after some events
        // have run.
        QTRY_VERIFY(page->findChild<BibleImpactView*>());
        // The writing AI is off: the AI actions open its settings instead of a sheet.
        view->fieldAssistantButton()->click();
        QVERIFY(model().showAISettings());
        // Lowered again so that the next check proves that the scan button raised it.
        model().setShowAISettings(false);
        screen->scanButton()->click();
        QVERIFY(model().showAISettings());
    }
};

QTEST_MAIN(BibleImpactViewTest)
#include "bible_impact_view_test.moc"
