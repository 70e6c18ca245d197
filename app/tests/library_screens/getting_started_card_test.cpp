// The getting-started card over a real library: what an empty library shows, a
// switch that marks a step, a call to action, and a dismissal that outlasts a restart.
#include <QCheckBox>
#include <QSettings>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include "controls/DisclosureGroup.h"
#include "library/LibraryModel.h"
#include "library_screens/GettingStartedCard.h"
#include "support/themed_test.h"

// Runs the card against a model on a file in the fixture's folder, and steps through the card's
// own switch, dismissal and perform(). The card gets its content from the model some time after it
// is built, so the cases wait for card() before reading steps or labels. Dropping the model and
// calling openModel again on the same file plays the part of a restart.
class GettingStartedCardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    std::unique_ptr<QSettings> prefs_;
    std::unique_ptr<LibraryModel> model_;

    // Uses the same file and settings at every call within a case, so a second call finds what the
    // first model stored.
    void openModel() {
        model_ = std::make_unique<LibraryModel>(fixture_->dir.filePath("library.sqlite").toStdString(), *prefs_,
                                                std::nullopt, nullptr, nullptr);
    }
    // Gives an empty string while the card has no group, so a waiting comparison can retry instead
    // of following a null pointer.
    static QString heading(GettingStartedCard& card) {
        auto* group = card.findChild<DisclosureGroup*>();
        return group ? group->heading()->text() : QString();
    }

private slots:
    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        prefs_ = std::make_unique<QSettings>(fixture_->dir.filePath("model.ini"), QSettings::IniFormat);
        openModel();
    }
    // The model refers to the settings, and the settings file and library lie in the fixture's
    // folder, so they are taken down in that order.
    void cleanup() {
        model_.reset();
        prefs_.reset();
        fixture_.reset();
    }

    void anEmptyLibraryShowsNoStepDoneUntilDismissed() {
        {
            GettingStartedCard card(*model_);
            card.show();
            QTRY_VERIFY(card.card());
            QVERIFY(card.isVisible());
            QCOMPARE(heading(card), QString("Getting Started · 0/3 done"));
            // Folded until the writer opens it.
            QVERIFY(!card.findChild<DisclosureGroup*>()->expanded());
            // Ticking this one box has to reach the model and come back as a new heading, from 0/3
            // to 1/3.
            auto* step = card.findChild<QCheckBox*>("checklist-2");
            QVERIFY(step);
            step->setChecked(true);
            QTRY_COMPARE(heading(card), QString("Getting Started · 1/3 done"));
            card.dismiss();
            QVERIFY(!card.isVisible());
        }
        // A restart asks the core again, which keeps it dismissed.
        model_.reset();
        openModel();
        GettingStartedCard again(*model_);
        again.show();
        QTRY_VERIFY(again.card());
        // The content still arrives after a restart but is marked as not visible, so waiting for
        // card() cannot be mistaken for waiting for the card to appear.
        QVERIFY(!again.card()->visible);
        QVERIFY(!again.isVisible());
    }

    void theCallsToActionLeadToTheBook() {
        model_->createBook("The Lighthouse", "en");
        const std::string id = *model_->selectedBookID();
        // Back to the library with no book selected, so that the last step below has to select it
        // again.
        model_->selectBook(std::nullopt);
        GettingStartedCard card(*model_);
        QTRY_VERIFY(card.card());
        const auto& steps = card.card()->steps;
        // Having a book completes the first of the three steps, and a completed step offers no
        // action.
        QCOMPARE(card.card()->progressLabel, std::string("1/3 done"));
        QVERIFY(!steps[0].cta);
        // The third step opens the settings form of the existing book, and the second then selects
        // that book; the ids are compared to show that both found it by themselves.
        card.perform(steps[2].cta->action);
        QCOMPARE(model_->bookForm(), std::optional(LibraryModel::BookForm::settings(id)));
        card.perform(steps[1].cta->action);
        QCOMPARE(model_->selectedBookID(), std::optional(id));
    }
};

QTEST_MAIN(GettingStartedCardTest)
#include "getting_started_card_test.moc"
