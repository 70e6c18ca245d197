// The review card over a saved result: what went into it, whether the draft changed,
// the excerpts that were sent, and the rating sent as feedback.

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "ai_reports/FeedbackStatus.h"
#include "library/FeedbackSubmission.h"
#include "ai_reports/ReportReview.h"
#include "controls/ButtonStyles.h"
#include "controls/DisclosureGroup.h"
#include "support/planning_fixture.h"

namespace {

using quenbar::ManuscriptAiRequest;
using quenbar::ReportChapterInput;
using quenbar::ReportInput;

// The three rows cover the cases for an excerpt index: 0, none and 5. Set against the two excerpts
// of requestOf(), 0 is in range, nullopt points at nothing and 5 lies past the end. The two word
// counts differ except in the whole-chapter row, where 80 of 80 words were used.
ReportInput savedInput(const std::string& revision) {
    return ReportInput{revision, "2 of 3 chapters",
                       {ReportChapterInput{1, 0u, 120, 400, "Opening"}, ReportChapterInput{2, std::nullopt, 80, 80, "Whole chapter"},
                        ReportChapterInput{3, 5u, 60, 900, "Opening"}}};
}

// Builds its input through savedInput(), so a request and a saved result differ by nothing but the
// revision passed in. Its two excerpts make 0 and 1 the valid indexes.
ManuscriptAiRequest requestOf(const std::string& revision) {
    ManuscriptAiRequest request;
    request.input = savedInput(revision);
    request.excerpts = {{"ch-1", "The Quay", "The tide came in."}, {"ch-2", "Low Tide", "She counted."}};
    return request;
}

// Uses isHidden(), which reads the label's own state, because some tests never show the card and
// isVisible() would then be false for each label.
QStringList labels(const QWidget& root) {
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>())
        if (!label->isHidden()) texts << label->text();
    return texts;
}

// The search goes depth first, so an outer group's heading comes before the headings nested in it;
// the comparisons below depend on that order.
QStringList groupLabels(const QWidget& root) {
    QStringList texts;
    for (const DisclosureGroup* group : root.findChildren<DisclosureGroup*>()) texts << group->heading()->text();
    return texts;
}

}  // namespace

class ReportReviewTest : public QObject {
    Q_OBJECT
private slots:
    void noSavedInput();
    void excerptsOnlyForTheSameDraft();
    void ratingControls();
    void sendingEndsInTheSubmissionsWords();
};

// A request is passed in as well, which shows that it does not stand in for the missing saved
// input: no group appears, yet the rating can still be given.
void ReportReviewTest::noSavedInput() {
    PlanningFixture f;
    ReportReview card(*f.model, "publishing:blurb", std::nullopt, requestOf("r1"), true);
    QVERIFY(labels(card).contains("This saved result has no record of the input used."));
    QVERIFY(labels(card).contains("Was this useful?"));
    QVERIFY(groupLabels(card).isEmpty());
    QVERIFY(card.usefulButton()->isEnabled());
    // Nothing chosen yet: no reason, no send.
    QVERIFY(card.sendButton()->isHidden());
}

void ReportReviewTest::excerptsOnlyForTheSameDraft() {
    PlanningFixture f;
    const QString row1 = "Chapter 1 · Opening · 120 / 400 words";
    const QString row2 = "Chapter 2 · Whole chapter · 80 / 80 words";
    const QString row3 = "Chapter 3 · Opening · 60 / 900 words";
    {
        // Equal revisions on both sides mean the draft is unchanged, which lets the excerpts show.
        ReportReview same(*f.model, "publishing:blurb", savedInput("r1"), requestOf("r1"), true);
        QVERIFY(labels(same).contains("Saved result · 2 of 3 chapters"));
        QVERIFY(!labels(same).contains("The draft has changed since this result."));
        // Only the chapter whose excerpt index lies within the request's excerpts opens.
        QCOMPARE(groupLabels(same), (QStringList{"What went into this result?", row1}));
        // Index 1 is the row nested in the outer group at index 0; the comparison above has
        // already proved that both exist. The cast gives null for content that is not a label, so
        // it is checked before use.
        auto* excerpt = qobject_cast<QLabel*>(same.findChildren<DisclosureGroup*>()[1]->content());
        QVERIFY(excerpt);
        QCOMPARE(excerpt->text(), "The tide came in.");
        // Chapters 2 and 3 stay plain rows: one has no excerpt index, the other has 5 where the
        // request holds two excerpts.
        QVERIFY(labels(same).contains(row2));
        QVERIFY(labels(same).contains(row3));
    }
    {
        ReportReview other(*f.model, "publishing:blurb", savedInput("r1"), requestOf("r2"), true);
        QVERIFY(labels(other).contains("The draft has changed since this result."));
        QCOMPARE(groupLabels(other), QStringList{"What went into this result?"});
    }
    {
        ReportReview none(*f.model, "publishing:blurb", savedInput("r1"), std::nullopt, true);
        // Without a request there is no revision to compare with, so the card must not claim a
        // change.
        QVERIFY(!labels(none).contains("The draft has changed since this result."));
        QCOMPARE(groupLabels(none), QStringList{"What went into this result?"});
        // The request arriving later brings the excerpts.
        none.setRequest(requestOf("r1"));
        // Widgets released with deleteLater() stay in the tree until this event is handled, and no
        // event loop runs here. Flushing it keeps findChildren() from finding groups that are
        // already replaced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(groupLabels(none), (QStringList{"What went into this result?", row1}));
    }
}

void ReportReviewTest::ratingControls() {
    PlanningFixture f;
    ReportReview card(*f.model, "publishing:blurb", savedInput("r1"), std::nullopt, true);
    // isVisible() is false while a parent is hidden, so the picker checks need a card that is
    // really shown.
    card.show();
    card.notUsefulButton()->click();
    QCOMPARE(card.helpful(), std::optional<bool>(false));
    QVERIFY(!card.notUsefulButton()->isEnabled());
    QVERIFY(card.reasonPicker()->isVisible());
    // Entry 0 means no reason, which leaves four real ones. reason() equals the picker's index, so
    // picking entry 3 gives 3.
    QCOMPARE(card.reasonPicker()->count(), 5);
    QCOMPARE(card.reasonPicker()->itemText(0), "Optional");
    card.reasonPicker()->setCurrentIndex(3);
    QCOMPARE(card.reason(), 3);
    QVERIFY(!card.sendButton()->isHidden());
    QCOMPARE(card.sendButton()->text(), "Send feedback");
    QVERIFY(labels(card).contains(
        "This sends your rating and optional reason with your account. No manuscript text is included."));

    // A reason belongs to the negative rating alone. Switching to useful drops the 3 chosen above
    // back to 0, and returning to not useful starts from "Optional" again.
    card.usefulButton()->click();
    QVERIFY(!card.reasonPicker()->isVisible());
    QCOMPARE(card.reason(), 0);
    card.notUsefulButton()->click();
    QCOMPARE(card.reasonPicker()->currentIndex(), 0);
}

void ReportReviewTest::sendingEndsInTheSubmissionsWords() {
    PlanningFixture f;
    {
        ReportReview card(*f.model, "publishing:blurb", savedInput("r1"), std::nullopt, true);
        card.show();
        card.notUsefulButton()->click();
        card.setReason(2);
        bool disabledWhileSending = false;
        QString buttonWhileSending;
        // The outcome is checked right after click() returns, by which time sending is over. The
        // disabled card and its button text can therefore be seen only from inside this signal.
        connect(&card.submission(), &FeedbackSubmission::changed, &card, [&] {
            // A change reported outside sending is skipped, so it cannot overwrite what was noted
            // while sending.
            if (!card.submission().sending()) return;
            disabledWhileSending = !card.isEnabled();
            buttonWhileSending = card.sendButton()->text();
        });
        // Taken before the click, to compare with the id after the failed try.
        const QUuid id = card.submission().id();
        card.sendButton()->click();
        QVERIFY(disabledWhileSending);
        QCOMPARE(buttonWhileSending, "Sending…");
        // No account is signed in: the rating stays for another try, with the same id.
        QCOMPARE(card.submission().error(), std::optional<QString>("Sign in to Quenbar to send feedback."));
        QVERIFY(card.isEnabled());
        QVERIFY(!card.submission().sent());
        QCOMPARE(card.submission().id(), id);
        QCOMPARE(card.findChild<FeedbackStatus*>()->text(), "Sign in to Quenbar to send feedback.");
        QCOMPARE(card.helpful(), std::optional<bool>(false));
    }
    {
        // A report the catalogue does not know fails in the builder.
        ReportReview card(*f.model, "outline:nothing", savedInput("r1"), std::nullopt, true);
        card.show();
        card.usefulButton()->click();
        card.sendButton()->click();
        // Nobody is signed in here either, yet the message is not the sign-in one: the unknown
        // report stops the feedback before the account matters.
        QCOMPARE(card.submission().error(), std::optional<QString>("Feedback could not be saved. Try again."));
    }
}

QTEST_MAIN(ReportReviewTest)
#include "report_review_test.moc"
