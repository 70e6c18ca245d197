// The workbench layout form and the workflow editor over a real library: pin lists that
// reorder and remove, a reset that stores only on Save, a stored layout that cannot be
// read; a workflow that needs a name and a check, the eight-check limit, rows that keep
// their own instructions when moved, the template limit and ids kept on edit.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include <quenbar/bindings.h>

#include "controls/DisclosureGroup.h"
#include "editorial/EditorWorkflowForm.h"
#include "editorial/EditorialWorkbenchForm.h"
#include "library/LibraryModel.h"
#include "support/sql_shell.h"
#include "support/themed_test.h"

namespace {

using Library = LibraryModel::Library;

// Matches part of the heading, so the heading may hold more than the title. The result is the
// group's content, or null when no heading matches.
QWidget* group(QWidget* form, const QString& title) {
    for (auto* g : form->findChildren<DisclosureGroup*>())
        if (g->heading()->text().contains(title)) return g->content();
    return nullptr;
}

// Rows repeat the same labels, so all matches are returned in the order they are found and the
// index picks the row: [0] is the first row's button. Hidden buttons are left out, and the form
// need not be on screen.
QList<QPushButton*> buttons(QWidget* root, const QString& text) {
    QList<QPushButton*> out;
    for (auto* b : root->findChildren<QPushButton*>())
        if (b->text() == text && !b->isHidden()) out << b;
    return out;
}

// Empty labels are dropped, such as an error line with nothing to say, so a group can be compared
// with an exact list.
QStringList labels(QWidget* root) {
    QStringList out;
    for (auto* label : root->findChildren<QLabel*>())
        if (!label->text().isEmpty()) out << label->text();
    return out;
}

// Makes one step for each preset, without instructions, and sets the workflow's own preset to the
// first step's. The list must not be empty, because front() is read from it.
quenbar::EditorTemplate workflow(const std::string& name, std::vector<quenbar::Preset> presets) {
    quenbar::EditorTemplate t;
    t.name = name;
    for (auto p : presets) t.steps.push_back({p, ""});
    t.preset = presets.front();
    return t;
}

}  // namespace

// The forms work on a draft and touch the library on Save, so the tests read both: settings() or
// draft() for what the form holds, and the library for what was stored. Buttons are pressed with
// click() on forms that are never shown, and settle() runs between steps, since a change to a list
// rebuilds its rows.
class EditorialWorkflowFormsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> theme_;
    // Shared with the forms, which each get a copy of the pointer. It is released before the theme
    // fixture, whose folder holds the file.
    std::shared_ptr<Library> db_;

    QString path() const { return theme_->dir.filePath("library.sqlite"); }
    // Asks the library anew on each call, so a value kept by a form cannot be mistaken for a
    // stored one.
    quenbar::WorkbenchSettings stored() { return db_->editorialCatalogSettings().settings; }
    // Lets events posted by a click run. Without it the lists looked up next could still hold the
    // old rows.
    void settle() { QTest::qWait(0), QCoreApplication::processEvents(); }

private slots:
    // The library's path lies in the fixture's folder, so the fixture has to exist first.
    void init() {
        theme_ = std::make_unique<ThemeFixture>();
        db_ = std::make_shared<Library>(path().toStdString());
    }
    void cleanup() {
        db_.reset();
        theme_.reset();
    }

    // Follows one list from two pins to one, checking the draft after the move and the library
    // after Save.
    void pinListsReorderAndRemove() {
        auto settings = quenbar::bindings::editorialDefaultWorkflow();
        // A pin is a kind and a name joined by a colon. These two make rows in the order given.
        settings.chapterPins = {"workflow:quick", "tool:style"};
        db_->editorialCatalogSaveSettings(settings);
        auto* form = new EditorialWorkbenchForm(db_);
        QSignalSpy saved(form, &EditorialWorkbenchForm::saved);
        QWidget* chapter = group(form, QStringLiteral("Chapter shortcuts"));
        QVERIFY(chapter);
        QVERIFY(labels(group(form, QStringLiteral("Overview shortcuts"))) == QStringList{QStringLiteral("No shortcuts yet.")});
        QVERIFY(labels(chapter).contains(QStringLiteral("Quick checks · free")));
        auto ups = buttons(chapter, QStringLiteral("Move up")), downs = buttons(chapter, QStringLiteral("Move down"));
        QCOMPARE(ups.size(), 2);
        // The first row cannot go up and the last cannot go down; with two rows each has exactly
        // one way to move.
        QVERIFY(!ups[0]->isEnabled() && ups[1]->isEnabled());
        QVERIFY(downs[0]->isEnabled() && !downs[1]->isEnabled());
        downs[0]->click();
        settle();
        QCOMPARE(form->settings().chapterPins, (std::vector<std::string>{"tool:style", "workflow:quick"}));
        // The group is looked up again because the move rebuilt it. The order is now style, quick,
        // so index 1 removes "workflow:quick" and leaves "tool:style".
        buttons(group(form, QStringLiteral("Chapter shortcuts")), QStringLiteral("Remove"))[1]->click();
        settle();
        chapter = group(form, QStringLiteral("Chapter shortcuts"));
        // A row alone is first and last at once, so both its buttons are off.
        QVERIFY(!buttons(chapter, QStringLiteral("Move up"))[0]->isEnabled());
        QVERIFY(!buttons(chapter, QStringLiteral("Move down"))[0]->isEnabled());
        buttons(form, QStringLiteral("Save"))[0]->click();
        QCOMPARE(saved.count(), 1);
        QCOMPARE(stored().chapterPins, std::vector<std::string>{"tool:style"});
    }

    // The seeded pins differ from the defaults, so a reset that was stored too early would show.
    // The first form resets and cancels, the second resets and saves.
    void resetStoresOnlyOnSave() {
        auto settings = quenbar::bindings::editorialDefaultWorkflow();
        settings.chapterPins = {"tool:style"};
        settings.overviewPins = {"workflow:quick"};
        settings.textSize = quenbar::TextSize::large;
        db_->editorialCatalogSaveSettings(settings);
        {
            auto* form = new EditorialWorkbenchForm(db_);
            QSignalSpy saved(form, &EditorialWorkbenchForm::saved);
            buttons(form, QStringLiteral("Reset workspace"))[0]->click();
            settle();
            buttons(form, QStringLiteral("Cancel"))[0]->click();
            QCOMPARE(saved.count(), 0);
            // The whole settings value is compared, so no part of the reset may have reached the
            // library.
            QCOMPARE(stored(), settings);
        }
        auto* form = new EditorialWorkbenchForm(db_);
        buttons(form, QStringLiteral("Reset workspace"))[0]->click();
        settle();
        buttons(form, QStringLiteral("Save"))[0]->click();
        QCOMPARE(stored(), quenbar::bindings::editorialDefaultWorkflow());
        QCOMPARE(stored().chapterPins, std::vector<std::string>{"workflow:quick"});
        QVERIFY(stored().overviewPins.empty());
    }

    void anUnreadableLayoutShowsTheDefaultsWithoutAMessage() {
        // The library is closed while the row is written by another route and opened again
        // afterwards, so the new object reads the broken value from the file.
        db_.reset();
        // The value is an unfinished object and cannot be parsed. The statement prints nothing
        // when it succeeds, hence the empty result.
        QCOMPARE(runSql(path(), "INSERT OR REPLACE INTO app_setting(key, value) VALUES('editorial.workbench', '{broken')"),
                 QString());
        db_ = std::make_shared<Library>(path().toStdString());
        auto* form = new EditorialWorkbenchForm(db_);
        QCOMPARE(form->settings(), quenbar::bindings::editorialDefaultWorkflow());
        QVERIFY(form->findChild<QLabel*>(QStringLiteral("formError"))->text().isEmpty());
        delete form;
    }

    // The two needs are enforced differently. Without a check the Save button is off; a blank name
    // leaves it on and is refused with a message when pressed.
    void aNewWorkflowNeedsANameAndACheck() {
        auto* form = new EditorWorkflowForm(db_, "en", std::nullopt);
        QSignalSpy saved(form, &EditorWorkflowForm::saved);
        auto* save = buttons(form, QStringLiteral("Save workflow"))[0];
        QVERIFY(!save->isEnabled());
        auto* name = form->findChildren<QLineEdit*>().first();
        name->setText(QStringLiteral("   "));
        QVERIFY(!save->isEnabled());
        auto* add = buttons(form, QStringLiteral("Add a check"))[0];
        // The menu is not opened on screen, so the signal that goes before opening is sent by hand
        // ahead of using its entries.
        emit add->menu()->aboutToShow();
        add->menu()->actions().first()->trigger();
        settle();
        QVERIFY(save->isEnabled());
        save->click();
        // The name is three spaces, which counts as none. The form reports it, sends no saved
        // signal and stores nothing.
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("formError"))->text(), QStringLiteral("Give your workflow a name."));
        QCOMPARE(saved.count(), 0);
        QVERIFY(db_->editorialCatalogSettings().templates.empty());
        // Taking away the one check turns Save off again on the same button, so its state follows
        // the list in both directions.
        buttons(form, QStringLiteral("Remove"))[0]->click();
        settle();
        QVERIFY(!save->isEnabled());
        delete form;
    }

    void theMenuKeepsEachCheckOnceAndAtMostEight() {
        using P = quenbar::Preset;
        // Gives the data of the entries that can be chosen, together with the number of all
        // entries, so a full menu can be told from an empty one.
        const auto enabled = [](EditorWorkflowForm* form) {
            auto* menu = buttons(form, QStringLiteral("Add a check"))[0]->menu();
            emit menu->aboutToShow();
            QStringList out;
            for (auto* item : menu->actions())
                if (item->isEnabled()) out << item->data().toString();
            return std::make_pair(out, menu->actions().size());
        };
        auto* two = new EditorWorkflowForm(db_, "en", workflow("Two", {P::mechanical, P::prose}));
        const auto [open, all] = enabled(two);
        // One entry is off, the mechanical check. The workflow also holds prose, yet no second
        // entry is off for it.
        QCOMPARE(open.size(), all - 1);
        QVERIFY(!open.contains(QStringLiteral("mechanical")));
        QVERIFY(open.contains(QStringLiteral("style")));
        auto* eight = new EditorWorkflowForm(
            db_, "en",
            workflow("Eight", {P::prose, P::pacing, P::dialogue, P::tone, P::backstory, P::cliches, P::timeline, P::character}));
        // With eight steps each entry is off, even for checks the workflow does not hold, while
        // the menu still lists them.
        QVERIFY(enabled(eight).first.isEmpty());
        QVERIFY(enabled(eight).second > 0);
        delete two;
        delete eight;
    }

    // The two steps start as mechanical with "first" and style with "second". After the move the
    // text must have gone with its check and not stayed with its position.
    void movedRowsKeepTheirOwnInstructions() {
        auto seed = workflow("Two", {quenbar::Preset::mechanical, quenbar::Preset::style});
        seed.steps[0].instructions = "first";
        seed.steps[1].instructions = "second";
        auto* form = new EditorWorkflowForm(db_, "en", seed);
        auto ups = buttons(form, QStringLiteral("Move up")), downs = buttons(form, QStringLiteral("Move down"));
        QVERIFY(!ups[0]->isEnabled() && !downs[1]->isEnabled());
        downs[0]->click();
        settle();
        QVERIFY(labels(form).contains(QStringLiteral("1. Style sheet check · free")));
        QVERIFY(labels(form).contains(QStringLiteral("2. Mechanical cleanup · free")));
        QStringList instructions;
        // The form has other line edits, such as the name, so the instruction fields are picked
        // out by their placeholder.
        for (auto* field : form->findChildren<QLineEdit*>())
            if (field->placeholderText() == QStringLiteral("Check instructions") && !field->isHidden()) instructions << field->text();
        QCOMPARE(instructions, (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
        // The workflow's own preset follows whichever step is first, so moving style to the top
        // changes it from mechanical.
        QCOMPARE(form->draft().preset, quenbar::Preset::style);
        delete form;
    }

    void editingKeepsTheIdAndTheLimitHoldsForNewOnes() {
        // Fills the library up to its limit of 30, so a save that adds one more must be refused.
        for (int i = 0; i < 30; ++i) db_->editorialCatalogSaveTemplate(workflow("W" + std::to_string(i), {quenbar::Preset::style}));
        const auto first = db_->editorialCatalogSettings().templates.front();
        // The pin names a stored workflow by its id. The flag chooses between editing it (false)
        // and opening a copy (true).
        auto* edit = EditorWorkflowForm::forPin(db_, "en", "saved:" + first.id, false, nullptr);
        QVERIFY(edit);
        QSignalSpy saved(edit, &EditorWorkflowForm::saved);
        edit->findChildren<QLineEdit*>().first()->setText(QStringLiteral("Renamed"));
        buttons(edit, QStringLiteral("Save workflow"))[0]->click();
        QCOMPARE(saved.count(), 1);
        const auto templates = db_->editorialCatalogSettings().templates;
        // Still 30 after the edit: the template with the same id was replaced, and the limit did
        // not stand in the way.
        QCOMPARE(templates.size(), std::size_t(30));
        QVERIFY(std::any_of(templates.begin(), templates.end(), [&](const auto& t) { return t.id == first.id && t.name == "Renamed"; }));

        // A duplicate carries no id, so it would be a 31st template.
        auto* copy = EditorWorkflowForm::forPin(db_, "en", "saved:" + first.id, true, nullptr);
        QVERIFY(copy->draft().id.empty());
        buttons(copy, QStringLiteral("Save workflow"))[0]->click();
        // The refusal appears on the form, in the same label that reports a missing name.
        QCOMPARE(copy->findChild<QLabel*>(QStringLiteral("formError"))->text(), QStringLiteral("Save up to 30 templates."));
        delete copy;
    }

    void rulesAndCancel() {
        auto* form = new EditorWorkflowForm(db_, "en", workflow("Rules", {quenbar::Preset::style}));
        QSignalSpy saved(form, &EditorWorkflowForm::saved);
        // The button is looked up again for the second rule, because adding the first rebuilds the
        // form.
        buttons(form, QStringLiteral("Add style rule"))[0]->click();
        settle();
        buttons(form, QStringLiteral("Add style rule"))[0]->click();
        settle();
        // A copy of the draft's rules, taken before one is removed. Their ids differ, so the one
        // that remains can be recognised.
        auto rules = form->draft().rules;
        QCOMPARE(rules.size(), std::size_t(2));
        QVERIFY(rules[0].id != rules[1].id);
        // The first "Remove" belongs to the check row; the rules' follow.
        auto removes = buttons(form, QStringLiteral("Remove"));
        QCOMPARE(removes.size(), 3);
        // Index 0 is the check, 1 the first rule and 2 the second. Removing index 1 must leave the
        // rule with the second id.
        removes[1]->click();
        settle();
        QCOMPARE(form->draft().rules.size(), std::size_t(1));
        QCOMPARE(form->draft().rules[0].id, rules[1].id);
        buttons(form, QStringLiteral("Cancel"))[0]->click();
        // Two rules were added and one removed, yet Cancel leaves the library without a template
        // and sends no saved signal.
        QCOMPARE(saved.count(), 0);
        QVERIFY(db_->editorialCatalogSettings().templates.empty());
    }
};

QTEST_MAIN(EditorialWorkflowFormsTest)
#include "editorial_workflow_forms_test.moc"
