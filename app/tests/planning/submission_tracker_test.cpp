// The submission tracker and its form over a real library: the empty tracker,
// adding through the form with the dates the core stores, the status picker
// re-reading after a refused change, deleting after the question, the filter,
// a new form after an edit starting from the defaults, and the way in from the
// prepare stage's publishing grid.

#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeZone>
#include <QtTest>

#include <memory>

#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "planning/PlanningView.h"
#include "planning/SubmissionFormView.h"
#include "planning/SubmissionTrackerView.h"
#include "workspace/ToolGridView.h"
#include "planning/ToolTileView.h"
#include "support/planning_fixture.h"
#include "support/sql_shell.h"

namespace {

// Finds a label by its object name inside a row. The text "(none)" tells a label that is not there
// from one that is there but empty.
QString childText(QWidget* block, const char* name) {
    auto* label = block->findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("(none)");
}

// The entries in the order shown, so a comparison also fixes which index stands for which entry.
QStringList items(QComboBox* picker) {
    QStringList out;
    for (int i = 0; i < picker->count(); ++i) out << picker->itemText(i);
    return out;
}

// A queried submission with just an agent and a date. The fixed default date keeps the stored
// value the same on any day the tests run.
quenbar::SubmissionDraft draftFor(const std::string& agent, const std::string& date = "2025-03-07") {
    return {agent, "", date, quenbar::SubmissionStatus::queried, quenbar::QueryType::query, ""};
}

}  // namespace

// Shows the submission tracker in a PlanningView and works it through its buttons, pickers and
// form. The results are read from the library file with sql() and from the rows, which are found
// by submission id and whose parts are found by object name. Rows may be built anew whenever the
// tracker reads the library, so the tests look up a row and its widgets again after a change
// instead of keeping pointers.
class SubmissionTrackerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;
    // Empty in a test that doesn't call showTracker(); tracker() must not be used there.
    std::unique_ptr<PlanningView> host_;

    QString libraryPath() const { return fixture_->libraryPath(); }
    LibraryModel& model() const { return *fixture_->model; }
    RecordingPresenter& alerts() const { return *fixture_->presenter; }
    // Goes to the library file directly, past the model, so the tracker doesn't notice what is
    // changed here until it reads again.
    QString sql(const QString& statement) const { return runSql(libraryPath(), statement); }
    // Null if the view shows some other content, which showTracker() rules out before a test goes
    // on.
    SubmissionTrackerView* tracker() const { return qobject_cast<SubmissionTrackerView*>(host_->content()); }
    LibraryModel::Library& library() const { return *model().library(); }

    // Submissions that the first drawing should show have to be in the library before this call.
    void showTracker() {
        host_ = std::make_unique<PlanningView>(model(), fixture_->theme.theme, *model().selectedBook(),
                                               quenbar::Screen{"publishing:publishing", "publishing", "publishing",
                                                               "Submissions", false});
        host_->resize(900, 700);
        host_->show();
        QVERIFY(QTest::qWaitForWindowExposed(host_.get()));
        QVERIFY(tracker());
    }
    // Returns the form the tracker has open after the click. The pointer is good only until the
    // form is saved or cancelled.
    SubmissionFormView* openAdd() {
        QTest::mouseClick(tracker()->addButton(), Qt::LeftButton);
        return tracker()->form();
    }
    // Today's local date taken as midnight in UTC, in milliseconds. Dates are stored this way:
    // 2025-03-07 is kept as 1741305600000, whatever the time zone of the machine.
    static QString todayMs() {
        return QString::number(QDateTime(QDate::currentDate(), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch());
    }

private slots:
    void init() {
        fixture_ = std::make_unique<PlanningFixture>();
    }
    void cleanup() {
        // The view goes before the fixture, because it works on the fixture's model and theme.
        host_.reset();
        fixture_.reset();
    }

    void thePrepareStageLeadsToTheTracker() {
        model().selectStage(quenbar::Stage::prepare);
        // Choosing the stage also chooses a screen, here the grid of the publishing tools.
        QCOMPARE(model().screenId(), std::string("publishing:home"));
        auto page = fixture_->page("publishing:home");
        auto* grid = qobject_cast<ToolGridView*>(page->content());
        QVERIFY(grid);
        // This local hides the member function of the same name, which couldn't be used here
        // anyway, since host_ is empty in this test.
        ToolTileView* tracker = grid->tile("publishing");
        QVERIFY(tracker);
        QCOMPARE(tracker->openButton()->text(), QStringLiteral("Publishing Tools"));
        tracker->openButton()->click();
        QCOMPARE(model().screenId(), std::string("publishing:publishing"));
        QCOMPARE(model().currentScreen()->label, std::string("Publishing Tools"));
        // Replaces the grid's page, so grid and tracker above point to widgets that are gone and
        // must not be used from here on.
        page = fixture_->page("publishing:publishing");
        QVERIFY(qobject_cast<SubmissionTrackerView*>(page->content()));
    }

    void emptyTrackerThenAddThroughTheForm() {
        showTracker();
        SubmissionTrackerView* view = tracker();
        QCOMPARE(view->title()->text(), QStringLiteral("Submission Tracker"));
        QCOMPARE(view->addButton()->text(), QStringLiteral("Add"));
        // Without submissions the counters show nothing at all, rather than a row of zeros.
        QCOMPARE(view->counters()->text(), QString());
        QCOMPARE(items(view->filterPicker()), (QStringList{"All", "Queried", "Requested", "Partial", "Full MS",
                                                            "Rejected", "Accepted", "Withdrawn"}));
        QCOMPARE(view->emptyText()->text(), QStringLiteral("No submissions yet. Track your agent queries here."));
        QVERIFY(view->rows().empty());

        SubmissionFormView* form = openAdd();
        QVERIFY(form);
        QCOMPARE(form->title()->text(), QStringLiteral("New Submission"));
        QCOMPARE(form->saveButton()->text(), QStringLiteral("Add Submission"));
        // A new form starts with today's date in the same year-month-day form that it accepts.
        QCOMPARE(form->dateField()->text(), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(form->dateField()->placeholderText(), QStringLiteral("YYYY-MM-DD"));
        QCOMPARE(form->agentField()->text(), QString());
        QCOMPARE(items(form->typePicker()), (QStringList{"Query Letter", "Pitch", "Direct Submission"}));
        QCOMPARE(form->typePicker()->currentIndex(), 0);
        QCOMPARE(form->statusPicker()->currentText(), QStringLiteral("Queried"));

        form->agentField()->setText(QStringLiteral(" \t "));
        QVERIFY(!form->saveButton()->isEnabled());
        // Return takes a different way than the disabled button, so it needs its own check: the
        // form stays open and nothing is stored.
        QTest::keyClick(form->agentField(), Qt::Key_Return);
        QCOMPARE(tracker()->form(), form);
        QCOMPARE(sql("SELECT COUNT(*) FROM submission"), QStringLiteral("0"));

        form->agentField()->setText(QStringLiteral("  Ann Lee "));
        form->agencyField()->setText(QStringLiteral("Lee & Ward"));
        form->dateField()->setText(QStringLiteral("2025-03-07"));
        // Index 1 is "Pitch" in the list checked above; it is stored as "pitch".
        form->typePicker()->setCurrentIndex(1);
        form->notesField()->setPlainText(QStringLiteral("Wants the first 50 pages"));
        // Return in the agent field saves like the button does. The form is closed by it, so the
        // pointer is not used after this.
        QTest::keyClick(form->agentField(), Qt::Key_Return);
        QVERIFY(!tracker()->form());
        // The name is stored without the spaces around it, and the date as midnight UTC of the day
        // typed.
        QCOMPARE(sql("SELECT agent_name || '|' || agency_name || '|' || query_date || '|' || query_type || '|' || "
                     "notes FROM submission"),
                 QStringLiteral("Ann Lee|Lee & Ward|1741305600000|pitch|Wants the first 50 pages"));

        QWidget* row = view->rows().at(0);
        QCOMPARE(childText(row, "agent"), QStringLiteral("Ann Lee"));
        // The age of the query grows from day to day, so the expected text is worked out from
        // today's date.
        QCOMPARE(childText(row, "details"), QStringLiteral("@ Lee & Ward \u00b7 Pitch \u00b7 ") +
                                                QString::number(QDate(2025, 3, 7).daysTo(QDate::currentDate())) +
                                                " days ago");
        QCOMPARE(childText(row, "notes"), QStringLiteral("Wants the first 50 pages"));
        QVERIFY(view->emptyText()->isHidden());
        // A queried submission counts as pending. With no response yet, the average is shown as 0
        // days.
        QCOMPARE(view->counters()->text(),
                 QStringLiteral("Total 1 \u00b7 Pending 1 \u00b7 Requested 0 \u00b7 Rejected 0 \u00b7 Accepted 0 "
                                "\u00b7 Withdrawn 0 \u00b7 Avg Response 0d"));
    }

    // Three texts that give no date: nothing at all, a day that February doesn't have, and a
    // different order of the parts.
    void unreadableDatesStoreToday_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("no such day") << "2025-02-30";
        QTest::newRow("day first") << "10/05/2024";
    }
    void unreadableDatesStoreToday() {
        QFETCH(QString, typed);
        showTracker();
        SubmissionFormView* form = openAdd();
        form->agentField()->setText(QStringLiteral("Bo"));
        form->dateField()->setText(typed);
        // Calls save() directly. A date that can't be read doesn't stop the save: the form closes
        // and the submission is stored with today's date.
        form->save();
        QVERIFY(!tracker()->form());
        QCOMPARE(sql("SELECT query_date FROM submission"), todayMs());
        // The row uses the short name "Query" where the picker in the form says "Query Letter".
        QCOMPARE(childText(tracker()->rows().at(0), "details"), QStringLiteral("Query \u00b7 Today"));
        // Without notes the row has no notes label at all, not an empty one.
        QCOMPARE(childText(tracker()->rows().at(0), "notes"), QStringLiteral("(none)"));
    }

    void refusedStatusChangeShowsTheStoredStatus() {
        const std::string id = library().submissionAdd(draftFor("Ann")).id;
        showTracker();
        // Makes the database refuse each update of a submission while reads still work. The status
        // change therefore fails in the core, and the tracker can still read its list again.
        sql("CREATE TRIGGER no_change BEFORE UPDATE ON submission BEGIN SELECT RAISE(ABORT, 'refused'); END");
        auto* picker = tracker()->row(id)->findChild<QComboBox*>("status");
        QVERIFY(picker);
        // Taken before the change, to show that the tracker reads the library once more even
        // though the change was refused.
        const int before = tracker()->revision();
        picker->setCurrentIndex(picker->findText("Accepted"));
        // setCurrentIndex alone doesn't emit activated, which Qt keeps for choices made by the
        // user, so the signal is sent by hand.
        emit picker->activated(picker->currentIndex());
        QVERIFY(model().alert().has_value());
        QCOMPARE(tracker()->revision(), before + 1);
        // The picker is looked up again because the row may have been rebuilt. It shows "Queried",
        // which is what the library holds, and not the "Accepted" that was chosen.
        QCOMPARE(tracker()->row(id)->findChild<QComboBox*>("status")->currentText(), QStringLiteral("Queried"));

        // With the trigger gone, the same choice goes through.
        sql("DROP TRIGGER no_change");
        picker = tracker()->row(id)->findChild<QComboBox*>("status");
        picker->setCurrentIndex(picker->findText("Accepted"));
        emit picker->activated(picker->currentIndex());
        // Accepting also sets a response date, though the test never gave one; IS NOT NULL yields
        // 1 for it.
        QCOMPARE(sql("SELECT status || '|' || (response_date IS NOT NULL) FROM submission"),
                 QStringLiteral("accepted|1"));
        QCOMPARE(tracker()->row(id)->findChild<QComboBox*>("status")->currentText(), QStringLiteral("Accepted"));
    }

    void deletingAsksFirst() {
        const std::string id = library().submissionAdd(draftFor("Ann")).id;
        showTracker();
        // Index 1 answers the question with "Cancel" and index 0 with "Delete", in the order of
        // the buttons checked below.
        alerts().next = {1, {}};
        QTest::mouseClick(tracker()->row(id)->findChild<StyledButton*>("delete"), Qt::LeftButton);
        QCOMPARE(alerts().alerts.size(), size_t(1));
        QCOMPARE(alerts().alerts[0].title, QStringLiteral("Delete this submission?"));
        QCOMPARE(alerts().alerts[0].buttons.at(0).text, QStringLiteral("Delete"));
        QVERIFY(alerts().alerts[0].buttons.at(0).role == AlertButton::Role::destructive);
        QCOMPARE(alerts().alerts[0].buttons.at(1).text, QStringLiteral("Cancel"));
        QCOMPARE(sql("SELECT COUNT(*) FROM submission"), QStringLiteral("1"));

        // Gone behind the tracker's back: the core's message, and the list read again.
        sql("DELETE FROM submission");
        alerts().next = {0, {}};
        // The row is still drawn although its submission has been deleted, so its button asks the
        // core to delete something that isn't there.
        QTest::mouseClick(tracker()->row(id)->findChild<StyledButton*>("delete"), Qt::LeftButton);
        QCOMPARE(QString::fromStdString(model().alert().value_or("")), QStringLiteral("That submission is no longer in your library."));
        // The list is read again after a failure as well, and that clears away the row that was
        // out of date.
        QVERIFY(tracker()->rows().empty());
        QCOMPARE(tracker()->emptyText()->text(), QStringLiteral("No submissions yet. Track your agent queries here."));

        // Clears the message of the failed deletion; otherwise the last check of this test would
        // find the old alert.
        model().setAlert(std::nullopt);
        const std::string next = library().submissionAdd(draftFor("Bo")).id;
        // The submission was added through the library and not through the tracker, so it gets a
        // row only by this reload.
        tracker()->reload();
        QTest::mouseClick(tracker()->row(next)->findChild<StyledButton*>("delete"), Qt::LeftButton);
        QCOMPARE(sql("SELECT COUNT(*) FROM submission"), QStringLiteral("0"));
        QVERIFY(!model().alert());
    }

    void filterKeepsCountingEverything() {
        library().submissionAdd(draftFor("Ann"));
        showTracker();
        QComboBox* filter = tracker()->filterPicker();
        filter->setCurrentIndex(filter->findText("Withdrawn"));
        emit filter->activated(filter->currentIndex());
        // The one submission is queried, so the filter hides it. The text for this case differs
        // from that of a tracker with no submissions.
        QVERIFY(tracker()->rows().empty());
        QCOMPARE(tracker()->emptyText()->text(), QStringLiteral("No submissions match this filter."));
        // The counters go by the whole library and not by the filter: the hidden submission is
        // still counted.
        QVERIFY(tracker()->counters()->text().startsWith("Total 1 \u00b7 Pending 1"));
        QCOMPARE(tracker()->filterPicker()->currentText(), QStringLiteral("Withdrawn"));
        // A change that does nothing, run through the view; the chosen filter has to survive it.
        host_->run([](PlanningView::Library&) {});
        QCOMPARE(tracker()->filterPicker()->currentText(), QStringLiteral("Withdrawn"));
    }

    void editThenAddStartsFromTheDefaults() {
        quenbar::SubmissionDraft draft = draftFor("Ann", "2025-03-07");
        draft.status = quenbar::SubmissionStatus::accepted;
        const std::string id = library().submissionAdd(draft).id;
        // Seven days after the query date: 1741910400000 - 1741305600000 = 604800000 ms. Setting
        // it by SQL gives a known value in place of the date that the core would choose.
        sql("UPDATE submission SET response_date = 1741910400000");
        showTracker();
        QTest::mouseClick(tracker()->row(id)->findChild<StyledButton*>("edit"), Qt::LeftButton);
        SubmissionFormView* form = tracker()->form();
        QVERIFY(form);
        QCOMPARE(form->title()->text(), QStringLiteral("Edit Submission"));
        QCOMPARE(form->saveButton()->text(), QStringLiteral("Update"));
        QCOMPARE(form->agentField()->text(), QStringLiteral("Ann"));
        // The stored milliseconds come back as the same day that was given.
        QCOMPARE(form->dateField()->text(), QStringLiteral("2025-03-07"));
        QCOMPARE(form->statusPicker()->currentText(), QStringLiteral("Accepted"));
        form->agencyField()->setText(QStringLiteral("North Books"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(!tracker()->form());
        // Saved again as accepted, it keeps its response date.
        QCOMPARE(sql("SELECT agency_name || '|' || response_date FROM submission"),
                 QStringLiteral("North Books|1741910400000"));
        // One response after seven days gives an average of 7.
        QVERIFY(tracker()->counters()->text().endsWith("Avg Response 7d"));

        // Opened right after an edit, the form must not carry over the agent, the agency, the
        // status or the date of the submission edited before.
        form = openAdd();
        QVERIFY(form);
        QCOMPARE(form->title()->text(), QStringLiteral("New Submission"));
        QCOMPARE(form->agentField()->text(), QString());
        QCOMPARE(form->agencyField()->text(), QString());
        QCOMPARE(form->statusPicker()->currentText(), QStringLiteral("Queried"));
        QCOMPARE(form->dateField()->text(), QDate::currentDate().toString(Qt::ISODate));
    }

    void failedSaveKeepsTheSheetOpen() {
        const std::string id = library().submissionAdd(draftFor("Ann")).id;
        showTracker();
        QTest::mouseClick(tracker()->row(id)->findChild<StyledButton*>("edit"), Qt::LeftButton);
        SubmissionFormView* form = tracker()->form();
        form->agentField()->setText(QStringLiteral("Ann Ward"));
        // Deleted while the form is open, so the save below has nothing to update.
        sql("DELETE FROM submission");
        form->save();
        // Still the very same form, so what the user typed is not lost when a save fails.
        QCOMPARE(tracker()->form(), form);
        QCOMPARE(QString::fromStdString(model().alert().value_or("")), QStringLiteral("That submission is no longer in your library."));
        QCOMPARE(form->agentField()->text(), QStringLiteral("Ann Ward"));
        // The failed save leaves the list as it was, so the row of the deleted submission is still
        // there behind the form.
        QVERIFY(tracker()->row(id));
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        QVERIFY(!tracker()->form());
        // Once the form is cancelled, the list matches the library again and the row is gone.
        QVERIFY(!tracker()->row(id));
    }
};

QTEST_MAIN(SubmissionTrackerTest)
#include "submission_tracker_test.moc"
