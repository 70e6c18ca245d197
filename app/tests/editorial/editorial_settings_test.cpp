// The manuscript settings form: what it hands back for dates never set or cleared,
// the permission line, the maker's links only when configured, and deleting the
// manuscript from the desk by its exact title.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "controls/DisclosureGroup.h"
#include "editorial/EditorialDesk.h"
#include "editorial/EditorialSettings.h"
#include "library/LibraryModel.h"
#include "support/recording_presenter.h"
#include "support/themed_test.h"

namespace {

// Label texts come first, then button texts. Hidden widgets are included, so a match shows that a
// text exists in the tree, not that it can be seen.
QStringList texts(QWidget* root) {
    QStringList out;
    for (auto* label : root->findChildren<QLabel*>()) out << label->text();
    for (auto* button : root->findChildren<QPushButton*>()) out << button->text();
    return out;
}

// The deadline and the consent time are the two values the tests vary; nullopt means never set.
// The rest is fixed, so a test can check that the form hands it back unchanged.
quenbar::ManuscriptSettings settings(std::optional<std::string> deadline, std::optional<int64_t> consent) {
    quenbar::ManuscriptSettings s;
    s.title = "Harbour";
    s.service = "Copyedit";
    s.deadline = std::move(deadline);
    s.status = quenbar::ManuscriptStatus::reviewing;
    s.manuscriptLanguage = "en";
    s.consentAtMs = consent;
    return s;
}

}  // namespace

// Three tests build the form alone and pass lambdas as its save and delete handlers, so what it
// sends can be examined directly. The last opens the form through the desk over a real library,
// where deletion runs for real.
class EditorialSettingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> theme_;

private slots:
    void init() { theme_ = std::make_unique<ThemeFixture>(); }
    void cleanup() { theme_.reset(); }

    // A date has three meanings when saved: nullopt for never set and untouched, an empty string
    // for cleared, and a value for a date. Only the first may leave the stored date alone.
    void datesAreNoneOnlyWhileNeverSetAndUntouched() {
        std::optional<quenbar::ManuscriptChanges> sent;
        // Holds the changes of the latest save, so each comparison belongs to the saveSettings
        // call just before it.
        auto keep = [&](const quenbar::ManuscriptChanges& c) { sent = c; };
        EditorialSettings fresh(settings(std::nullopt, std::nullopt), keep, [](const std::string&) {});
        fresh.saveSettings();
        QVERIFY(sent && !sent->deadline && !sent->deleteAfter);
        QCOMPARE(sent->status, quenbar::ManuscriptStatus::reviewing);
        QCOMPARE(sent->manuscriptLanguage, std::optional<std::string>("en"));
        // The field is empty again afterwards, just as it began. Only the fact that it was edited
        // can turn the result from none into an empty string.
        QTest::keyClicks(fresh.deadlineField(), QStringLiteral("x"));
        QTest::keyClick(fresh.deadlineField(), Qt::Key_Backspace);
        fresh.saveSettings();
        QCOMPARE(sent->deadline, std::optional<std::string>(""));

        EditorialSettings dated(settings("2025-05-01", std::nullopt), keep, [](const std::string&) {});
        dated.deadlineField()->clear();
        dated.saveSettings();
        QCOMPARE(sent->deadline, std::optional<std::string>(""));
    }

    // The handler's exception has to be caught inside saveSettings and its message put on the
    // form, which stays open.
    void failuresStayOnTheForm() {
        EditorialSettings form(
            settings(std::nullopt, std::nullopt),
            [](const quenbar::ManuscriptChanges&) { throw quenbar::CoreError::refused("Invalid date."); },
            [](const std::string&) {});
        // A child's isVisible() is false until its window is shown, so the last check needs this.
        form.show();
        QVERIFY(form.errorLabel()->isHidden());
        form.saveSettings();
        QCOMPARE(form.errorLabel()->text(), QStringLiteral("Invalid date."));
        QVERIFY(form.errorLabel()->isVisible());
    }

    void permissionLineAndLinks() {
        auto none = [](const quenbar::ManuscriptChanges&) {};
        auto gone = [](const std::string&) {};
        EditorialSettings without(settings(std::nullopt, std::nullopt), none, gone, EditorialSettings::Links{});
        QVERIFY(!without.findChild<QLabel*>(QStringLiteral("permissionRecorded")));
        QVERIFY(without.findChildren<QPushButton*>(QStringLiteral("makerLink")).isEmpty());

        // The time is noon UTC on 1 January 2025, so the year reads 2025 in any local time zone.
        // Of the two links the first is empty and must give no button, which leaves one.
        EditorialSettings with(settings(std::nullopt, 1735732800000), none, gone,
                               EditorialSettings::Links{QString(), QStringLiteral("https://example.org/privacy")});
        const auto* line = with.findChild<QLabel*>(QStringLiteral("permissionRecorded"));
        QVERIFY(line);
        QVERIFY(line->text().startsWith(QStringLiteral("Permission recorded · ")));
        QVERIFY(line->text().contains(QStringLiteral("2025")));
        const auto links = with.findChildren<QPushButton*>(QStringLiteral("makerLink"));
        QCOMPARE(links.size(), 1);
        QCOMPARE(links[0]->text(), QStringLiteral("Privacy and retention"));
    }

    // The title is compared as typed, without trimming or folding case, and a refusal leaves the
    // project open.
    void deletingNeedsTheExactTitle() {
        auto model = std::make_unique<LibraryModel>(theme_->dir.filePath("library.sqlite").toStdString(), theme_->prefs,
                                                    std::nullopt, nullptr, nullptr);
        // The presenter is global to the program, so the previous one is kept and put back at the
        // end for whatever runs next.
        auto previous = AlertPresenter::replace(std::make_unique<RecordingPresenter>());
        quenbar::ManuscriptIntake intake;
        intake.title = "Harbour";
        intake.consent = true;
        const std::string book = model->library()->editorialIntakeCreate(intake, {{"One", "<p>Words.</p>"}});
        EditorialDesk desk(*model);
        desk.show();
        // Opening the manuscript, changing the section and deleting it each rebuild the desk. Each
        // is waited for before widgets are looked up, or the pointers could belong to the old
        // page.
        QSignalSpy rebuilt(&desk, &EditorialDesk::rebuilt);
        desk.openManuscript(book);
        QVERIFY(rebuilt.wait());
        desk.setSection(QStringLiteral("Manuscript settings"));
        QVERIFY(rebuilt.wait());
        auto* form = desk.findChild<EditorialSettings*>();
        QVERIFY(form);
        // Consent was given at intake, so the line must be there, and there once.
        QCOMPARE(texts(form).filter(QStringLiteral("Permission recorded · ")).size(), 1);
        QVERIFY(!form->findChild<DisclosureGroup*>()->expanded());
        // One differs from "Harbour" in case, the other by a trailing space.
        for (const QString& near : {QStringLiteral("harbour"), QStringLiteral("Harbour ")}) {
            form->typedField()->setText(near);
            form->deleteManuscript();
            QCOMPARE(form->errorLabel()->text(), QStringLiteral("Confirm the project you want to delete."));
        }
        QVERIFY(desk.project());
        form->typedField()->setText(QStringLiteral("Harbour"));
        form->deleteManuscript();
        // After the rebuild the desk has no project and shows its invitation to import. The form
        // pointer from before must not be used from here on.
        QVERIFY(rebuilt.wait());
        QVERIFY(!desk.project());
        QVERIFY(texts(&desk).contains(QStringLiteral("Import a client manuscript to begin a review.")));
        model.reset();
        AlertPresenter::replace(std::move(previous));
    }
};

QTEST_MAIN(EditorialSettingsTest)
#include "editorial_settings_test.moc"
