// The tools and workflows panel over a real library: the AI note and which tools it
// leaves enabled, tools refused for a first draft or a narrow scope, the passage field
// that keeps its text, a run's status kept to its own manuscript, and a duplicated
// built-in workflow saved as the editor's own.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include <quenbar/bindings.h>

#include "editorial/EditorWorkflowForm.h"
#include "editorial_service/EditorialRunner.h"
#include "editorial/EditorialToolsPanel.h"
#include "library/LibraryModel.h"
#include "support/model_fixture.h"
#include "support/recording_presenter.h"
#include "support/themed_test.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// The panels are never shown here, so isVisible() would be false for their buttons. isHidden() is
// true just for a widget hidden in its own right, which tells the two cases apart.
QPushButton* button(QWidget* root, const QString& text) {
    for (auto* b : root->findChildren<QPushButton*>())
        if (b->text() == text && !b->isHidden()) return b;
    return nullptr;
}

// Leaves out labels that are themselves hidden. Callers look for a whole label text, not a part of
// one.
QStringList texts(QWidget* root) {
    QStringList out;
    for (auto* label : root->findChildren<QLabel*>())
        if (!label->isHidden()) out << label->text();
    return out;
}

}  // namespace

// Each test takes in its own manuscript and builds a panel on it. After a change of scope or of
// the saved workflows a new panel is built from the same header, and the checks are made on that
// one. The scope state and the passage text live here, outside the panel, and so outlast it.
class EditorialToolsPanelTest : public QObject {
    Q_OBJECT

    ModelFixture fixture_;
    EditorialToolsPanel::State state_;
    // The panel writes the typed passage into this string, so it can be read after the field is
    // hidden.
    QString query_;

    // Stores a manuscript with one chapter, which panel() needs, and returns the header as the
    // library gives it. The aiAllowed flag decides which AI note the panel shows.
    quenbar::ReviewHeader takeIn(const std::string& title, bool aiAllowed) {
        quenbar::ManuscriptIntake intake;
        intake.title = title;
        intake.manuscriptLanguage = "en";
        intake.consent = true;
        intake.aiAllowed = aiAllowed;
        const auto id = fixture_.model->library()->editorialIntakeCreate(intake, {{"One", "<p>The keeper climbed the stair.</p>"}});
        return fixture_.model->library()->editorialReviewHeader(id);
    }
    // Makes a provider count as set up. The configuration is changed as a copy and takes effect
    // when it is set back. No model is called, as the test using this looks at which buttons are
    // enabled.
    void provider() {
        WritingConfiguration config = fixture_.model->writingAI().configuration();
        config.enabled = true;
        config.service = ModelService::ollama;
        config.setModel(QStringLiteral("m"));
        fixture_.model->writingAI().setConfiguration(config);
    }
    // The header must hold at least one chapter, since front() on an empty list is undefined.
    std::unique_ptr<EditorialToolsPanel> panel(const quenbar::ReviewHeader& header) {
        return std::make_unique<EditorialToolsPanel>(*fixture_.model, header, state_, header.chapters.front().id, query_);
    }

private slots:
    // Qt Test runs all the functions on one object, so the scope and passage text left by one test
    // are cleared before the next.
    void init() {
        fixture_.open();
        state_ = {};
        query_.clear();
    }
    void cleanup() {
        fixture_.close();
    }

    // The notes answer two different causes: AI refused for the manuscript, and AI allowed with no
    // provider set up. The free tools stay enabled in both.
    void theAiNoteAndTheToolsItLeavesEnabled() {
        {
            auto p = panel(takeIn("No AI", false));
            QVERIFY(texts(p.get()).contains(QStringLiteral("Enable AI checks in Manuscript settings to review with a model.")));
            QVERIFY(button(p.get(), QStringLiteral("Mechanical cleanup · free"))->isEnabled());
        }
        auto p = panel(takeIn("No provider", true));
        QVERIFY(texts(p.get()).contains(QStringLiteral("Set up a provider in Writing AI Settings to run AI checks.")));
        QVERIFY(button(p.get(), QStringLiteral("Style sheet check · free"))->isEnabled());
    }

    void firstDraftsAndNarrowScopesRefuseTheirTools() {
        provider();
        const auto header = takeIn("Ready", true);
        auto p = panel(header);
        QVERIFY(!texts(p.get()).contains(QStringLiteral("Set up a provider in Writing AI Settings to run AI checks.")));
        QVERIFY(!button(p.get(), QStringLiteral("Revision and query check"))->isEnabled());
        QVERIFY(texts(p.get()).contains(QStringLiteral("Import a second draft in Revisions to compare the two versions.")));
        QVERIFY(button(p.get(), QStringLiteral("Continuity"))->isEnabled());
        QVERIFY(button(p.get(), QStringLiteral("Prose consistency"))->isEnabled());

        // The panel above had the default scope, which allows Continuity. With a single chapter as
        // the scope a new panel must refuse it.
        state_.checkScope = QStringLiteral("Current chapter");
        p = panel(header);
        QVERIFY(!button(p.get(), QStringLiteral("Continuity"))->isEnabled());
        // Counts whole labels, so the note must appear once however many tools the scope rules
        // out. The note about the second draft has its own cause and stays.
        QCOMPARE(texts(p.get()).count(QStringLiteral("Choose Whole manuscript to run this check.")), 1);
        QVERIFY(texts(p.get()).contains(QStringLiteral("Import a second draft in Revisions to compare the two versions.")));
    }

    void thePassageFieldKeepsItsText() {
        const auto header = takeIn("Passage", false);
        auto p = panel(header);
        auto* field = p->findChild<QLineEdit*>(QStringLiteral("selectedPassage"));
        QVERIFY(field->isHidden());
        auto* scope = p->findChild<QComboBox*>(QStringLiteral("reviewScope"));
        // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user,
        // so the signal is emitted by hand. Row 2 brings up the passage field and row 0 hides it.
        scope->setCurrentIndex(2);
        emit scope->activated(2);
        QVERIFY(!field->isHidden());
        QTest::keyClicks(field, QStringLiteral("the stair"));
        scope->setCurrentIndex(0);
        emit scope->activated(0);
        QVERIFY(field->isHidden());
        QCOMPARE(query_, QStringLiteral("the stair"));
        // The kept text is what makes the scope: the label, the chapter id "c1" and "the stair"
        // give a passage scope holding the last two.
        QCOMPARE(EditorialRunner::scopeFor(QStringLiteral("Selected passage"), "c1", query_),
                 (quenbar::CheckScope{quenbar::CheckScope::passage{"c1", "the stair"}}));
    }

    // Both manuscripts share one library and one runner. The second panel is built after the run
    // has ended, and must show neither its message nor the way to its findings.
    void aRunsStatusStaysWithItsManuscript() {
        const auto a = takeIn("A", false), b = takeIn("B", false);
        auto first = panel(a);
        button(first.get(), QStringLiteral("Quick checks · free"))->click();
        QVERIFY(QTest::qWaitFor([&] { return !fixture_.model->editorialRunner().running(); }));
        // The same panel is looked at, not a new one, so it must add the message itself when the
        // run ends.
        QVERIFY(first->findChild<QLabel*>(QStringLiteral("checkMessage")));
        auto second = panel(b);
        QVERIFY(!second->findChild<QLabel*>(QStringLiteral("checkMessage")));
        QVERIFY(!button(second.get(), QStringLiteral("Review findings")));
    }

    // Covers the whole life of a copy: duplicated, saved, listed with its own buttons and deleted.
    // No AI is needed for it.
    void aDuplicatedWorkflowIsSavedAsTheEditorsOwn() {
        const auto header = takeIn("Copy", false);
        auto p = panel(header);
        // With nothing saved yet the panel lists built-in workflows, which offer no editing.
        QVERIFY(!button(p.get(), QStringLiteral("Edit workflow")));
        const auto duplicates = p->findChildren<QPushButton*>();
        QPushButton* duplicate = nullptr;
        // Keeps the first match, as later ones leave the pointer alone. The name compared below
        // shows that it belongs to "Quick checks · free".
        for (auto* b : duplicates)
            if (b->text() == QStringLiteral("Duplicate")) duplicate = duplicate ? duplicate : b;
        duplicate->click();
        auto* form = p->findChild<EditorWorkflowForm*>();
        QVERIFY(form);
        // An empty id marks a workflow that is not yet stored, so saving adds one instead of
        // replacing another.
        QVERIFY(form->draft().id.empty());
        QCOMPARE(form->draft().name, quenbar::bindings::editorialTemplateCopyName("Quick checks · free"));
        bool changed = false;
        connect(p.get(), &EditorialToolsPanel::changed, this, [&] { changed = true; });
        button(form, QStringLiteral("Save workflow"))->click();
        QVERIFY(changed);
        p = panel(header);
        QVERIFY(button(p.get(), QStringLiteral("Edit workflow")));
        QVERIFY(button(p.get(), QStringLiteral("Delete workflow")));
        button(p.get(), QStringLiteral("Delete workflow"))->click();
        // Built-in workflows are not among the stored templates, so deleting the copy leaves the
        // list empty.
        QVERIFY(fixture_.model->library()->editorialCatalogSettings().templates.empty());
    }
};

QTEST_MAIN(EditorialToolsPanelTest)
#include "editorial_tools_panel_test.moc"
