// The draft's side panel over a real library: research links and which of them
// may leave the app, the book's comments and their removal from the chapter's
// text, and chapter snapshots with their restore, which never loses the text
// typed just before it.

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTextCursor>
#include <QtTest>

#include <quenbar/bindings.h>

#include "controls/ButtonStyles.h"
#include "draft/ChapterEditor.h"
#include "draft/CommentsSection.h"
#include "draft/DraftSidePanel.h"
#include "draft/ResearchLinksSection.h"
#include "draft/SectionRowButton.h"
#include "draft/SnapshotsSection.h"
#include "draft/ToolsSection.h"
#include "library/LibraryModel.h"
#include "platform/UrlOpener.h"
#include "shell/WritingAISettingsPresenter.h"
#include "theme/Icons.h"
#include "ProseEditor.h"
#include "support/recording_presenter.h"
#include "support/sql_shell.h"
#include "support/themed_test.h"
#include "writing_ai/ChapterTitleSuggestions.h"
#include "writing_ai_service/WritingConnection.h"

using quenbar::RailPanel;

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The visible widgets of a kind and name, in column order.
template <class T>
QList<T*> shown(QWidget* root, const char* name) {
    // Visibility is asked relative to root, so hidden rows are left out without requiring that
    // root itself be on screen. The search order of findChildren follows creation, hence the sort
    // by y. Since y is relative to a widget's parent, the order holds for rows that share one.
    QList<T*> found;
    for (T* widget : root->findChildren<T*>(QString::fromLatin1(name)))
        if (widget->isVisibleTo(root)) found.append(widget);
    std::sort(found.begin(), found.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    return found;
}

QStringList texts(const QList<SectionRowButton*>& buttons) {
    QStringList list;
    for (auto* button : buttons) list << button->text();
    return list;
}

// Wraps the runs in a document with a single paragraph block, which is all these tests need to
// store.
quenbar::Document paragraph(std::vector<quenbar::TextRun> runs) {
    return {{quenbar::DocBlock{quenbar::BlockType{quenbar::BlockType::paragraph{}}, {}, std::move(runs)}}};
}

quenbar::Document paragraph(const std::string& text) { return paragraph({quenbar::TextRun{text, {}}}); }

void typeAtEnd(ChapterEditor& screen, const QString& text) {
    auto* view = screen.proseEditor()->textView();
    // The caret may be anywhere, so it is moved to the end first. The text then goes through the
    // view as typing does and is left for the editor to save.
    QTextCursor cursor = view->textCursor();
    cursor.movePosition(QTextCursor::End);
    view->setTextCursor(cursor);
    view->insertText(text);
}

QString editorText(ChapterEditor& screen) { return screen.proseEditor()->textView()->toPlainText(); }

}  // namespace

// Stands in for the desktop's URL handler: every scheme it is given lands here.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

// Most tests set up a chapter through the library, open the editor and one section of the panel on
// the same model, act through the buttons, and then compare what the widgets show with what the
// database file holds. Changes made directly in the library or by SQL are unknown to the model
// until chapterChanged or reloadSection is called.
class DraftSidePanelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    std::unique_ptr<LibraryModel> model_;
    UrlRecorder recorder_;
    // Not owned: the presenter in use belongs to AlertPresenter. The pointer is good until
    // cleanupTestCase puts the previous one back.
    RecordingPresenter* presenter_ = nullptr;
    std::unique_ptr<AlertPresenter> previousPresenter_;

    QString libraryPath() const { return fixture_->dir.filePath("library.sqlite"); }
    LibraryModel::Library& library() { return *model_->library(); }
    // Needs a selected chapter, since the optional is read without a check.
    std::string chapterId() const { return *model_->selectedChapterID(); }

    std::unique_ptr<DraftSidePanel> showPanel(RailPanel panel) {
        auto view = std::make_unique<DraftSidePanel>(*model_, panel);
        view->resize(280, 700);
        view->show();
        return view;
    }

    std::unique_ptr<ChapterEditor> showEditor() {
        auto screen = std::make_unique<ChapterEditor>(*model_, fixture_->theme);
        screen->resize(900, 600);
        screen->show();
        return screen;
    }

    // The open chapter's stored text, as the database holds it.
    QString storedHtml() {
        // Goes to the file and not through the model, so text that is typed but not yet saved does
        // not appear here.
        return runSql(libraryPath(), QStringLiteral("SELECT content_html FROM chapter WHERE id = '%1'").arg(qs(chapterId())));
    }

    // Saves the chapter behind the editor's back, then moves every snapshot an hour
    // into the past, so the next save is far enough away to keep one of its own.
    void saveAtInjectedTime(const std::string& text) {
        library().librarySaveDocument(chapterId(), paragraph(text));
        // 3600000 milliseconds are one hour. Every snapshot moves on each call, so after two calls
        // the first text's snapshot is two hours old and the second's one hour. An empty result
        // means that the statement ran without complaint.
        QCOMPARE(runSql(libraryPath(), "UPDATE chapter_version SET created_at = created_at - 3600000;"), QString());
    }

private slots:
    void initTestCase() {
        QVERIFY(icons::loadFont());
        // The schemes that must be refused are registered too, so a wrongful opening would be
        // recorded here and fail the test instead of reaching the desktop.
        for (const char* scheme : {"http", "https", "mailto", "javascript", "file", "data"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder_, "open");
        auto presenter = std::make_unique<RecordingPresenter>();
        presenter_ = presenter.get();
        previousPresenter_ = AlertPresenter::replace(std::move(presenter));
    }
    void cleanupTestCase() {
        // Must name the same schemes as initTestCase, or a handler would go on pointing at this
        // object's recorder.
        for (const char* scheme : {"http", "https", "mailto", "javascript", "file", "data"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        AlertPresenter::replace(std::move(previousPresenter_));
    }

    void init() {
        // The old model is let go before the fixture whose folder holds its database.
        model_.reset();
        fixture_.reset();
        fixture_ = std::make_unique<ThemeFixture>();
        model_ = std::make_unique<LibraryModel>(libraryPath().toStdString(), fixture_->prefs, std::nullopt, nullptr,
                                                nullptr);
        model_->createBook("The Lighthouse", "en");
        QVERIFY(model_->openToken());
        // The recorder and the presenter outlive a single test, so their records are emptied here.
        // The default answer to an alert is 1, which confirms; 0 cancels.
        recorder_.opened.clear();
        presenter_->alerts.clear();
        presenter_->next = {1, {}};
    }
    void cleanup() {
        model_.reset();
        fixture_.reset();
    }

    void onlyWebAndMailAddressesLeaveTheApp() {
        const std::pair<const char*, bool> cases[] = {
            {"https://example.org/tides", true}, {"HTTP://example.org", true}, {"mailto:keeper@example.org", true},
            {"javascript:alert(1)", false},      {"file:///etc/passwd", false}, {"data:text/html,<b>x</b>", false},
            {"example.org", false},               {"", false},
        };
        // The upper-case HTTP case shows that the scheme is compared without regard to case. An
        // address with no scheme at all is refused.
        for (const auto& [href, opens] : cases) {
            recorder_.opened.clear();
            QCOMPARE(UrlOpener::open(QString::fromLatin1(href)), opens);
            // The return value alone could be mistaken, so the number of addresses actually handed
            // over is checked as well.
            QCOMPARE(recorder_.opened.size(), opens ? 1 : 0);
        }
    }

    void researchLinksAreAddedShownOpenedAndRemoved() {
        auto panel = showPanel(RailPanel::research);
        auto* section = qobject_cast<ResearchLinksSection*>(panel->section());
        QVERIFY(section);

        // Spaces and line breaks alone are nothing to add; either field is enough.
        section->urlField()->setText(QStringLiteral("  \t "));
        section->noteField()->setText(QStringLiteral(" \n "));
        QVERIFY(!section->addButton()->isEnabled());
        section->noteField()->setText(QStringLiteral("Fog horns of the north coast"));
        QVERIFY(section->addButton()->isEnabled());
        section->addButton()->click();
        // The note alone was enough, and both fields are emptied for the next entry.
        QCOMPARE(section->links().size(), size_t(1));
        QVERIFY(section->noteField()->text().isEmpty() && section->urlField()->text().isEmpty());
        // A note without an address: its note and the remove button, no link.
        QTRY_COMPARE(shown<StyledButton>(section, "remove-link").size(), 1);
        QVERIFY(shown<QLabel>(section, "research-address").isEmpty());

        section->urlField()->setText(QStringLiteral("example.org/tides"));
        section->addButton()->click();
        QTRY_COMPARE(shown<QLabel>(section, "research-address").size(), 1);
        const auto addresses = shown<QLabel>(section, "research-address");
        QCOMPARE(addresses[0]->accessibleName(), QStringLiteral("https://example.org/tides"));
        // The signal carries only "#", so the address that opens must come from the section's own
        // link and not from the label's href.
        QMetaObject::invokeMethod(addresses[0], "linkActivated", Q_ARG(QString, QStringLiteral("#")));
        QCOMPARE(recorder_.opened, QList<QUrl>({QUrl(QStringLiteral("https://example.org/tides"))}));

        // A library file can hold any address: one that is not the web's is shown, never opened;
        // one that does not parse as an address is not shown at all.
        QCOMPARE(runSql(libraryPath(), QStringLiteral("UPDATE chapter SET research_links = "
                                                      "'[{\"id\":\"a\",\"url\":\"javascript:alert(1)\",\"note\":\"\"},"
                                                      "{\"id\":\"b\",\"url\":\"file:///etc/passwd\",\"note\":\"\"},"
                                                      "{\"id\":\"c\",\"url\":\"https://exa mple.org\",\"note\":\"Tides\"}]' "
                                                      "WHERE id = '%1'")
                                           .arg(qs(chapterId()))),
                 QString());
        // The column was changed by SQL, so the section has to be told to read it again.
        section->reloadSection();
        QTRY_COMPARE(shown<StyledButton>(section, "remove-link").size(), 3);
        const auto foreign = shown<QLabel>(section, "research-address");
        QCOMPARE(foreign.size(), 2);
        for (QLabel* address : foreign) {
            // Plain text gives the reader no link to click. The signal is then sent by hand, to
            // show that nothing opens even if it should arrive.
            QCOMPARE(address->textFormat(), Qt::PlainText);
            QMetaObject::invokeMethod(address, "linkActivated", Q_ARG(QString, address->accessibleName()));
        }
        // Still the one opening from earlier in the test.
        QCOMPARE(recorder_.opened.size(), 1);

        const auto labels = section->findChildren<QLabel*>();
        // The third link's note must be shown although its address is not.
        QVERIFY(std::any_of(labels.begin(), labels.end(), [section](QLabel* label) {
            return label->isVisibleTo(section) && label->text() == QStringLiteral("Tides");
        }));

        shown<StyledButton>(section, "remove-link").first()->click();
        // The first row was "a", so "b" now leads, and the count read from the file below shows
        // that the removal was stored.
        QCOMPARE(section->links().size(), size_t(2));
        QCOMPARE(section->links()[0].id, std::string("b"));
        QCOMPARE(runSql(libraryPath(), "SELECT json_array_length(research_links) FROM chapter"), QStringLiteral("2"));
    }

    void removingACommentTakesItsMarkOffTheChapter() {
        const std::string book = *model_->selectedBookID();
        const std::string first = chapterId();
        const auto harbour = library().libraryAddChapter(book, "Harbour", first);
        const auto mark = quenbar::bindings::commentNew("Too calm for a storm night?");
        QVERIFY(mark);
        // The id is written into the chapter's HTML along with the mark, so it serves later to
        // find out whether the mark is still stored.
        const std::string commentId = std::get<quenbar::Mark::comment>(mark->value).id;
        // Three runs with the mark on the middle one only, so the passage in the list must be
        // exactly "lay flat as glass".
        library().librarySaveDocument(
            harbour.id, paragraph({{"The sea ", {}}, {"lay flat as glass", {*mark}}, {" under the lamp.", {}}}));
        model_->chapterChanged(first);

        auto editor = showEditor();
        auto panel = showPanel(RailPanel::comments);
        auto* section = qobject_cast<CommentsSection*>(panel->section());
        QVERIFY(section);
        // The comments of the whole book, though another chapter is the selected one.
        QTRY_COMPARE(section->comments().size(), size_t(1));
        QTRY_COMPARE(texts(shown<SectionRowButton>(section, "comment-passage")),
                     QStringList({QStringLiteral("Harbour · lay flat as glass")}));
        QVERIFY(!section->hint()->isVisible());
        QCOMPARE(shown<QLabel>(section, "comment-note").at(0)->text(), QStringLiteral("Too calm for a storm night?"));

        // Its passage opens its chapter and is revealed there.
        const int64_t revision = model_->searchRevealRevision();
        shown<SectionRowButton>(section, "comment-passage").at(0)->click();
        // The comment lies in the other chapter, so the click has to change the open chapter as
        // well as set the span to reveal.
        QCOMPARE(model_->openChapterID(), std::optional<std::string>(harbour.id));
        QCOMPARE(model_->searchReveal(), std::optional<quenbar::TextSpan>(section->comments()[0].span));
        QCOMPARE(model_->searchRevealRevision(), revision + 1);
        QTRY_COMPARE(editorText(*editor), QStringLiteral("The sea lay flat as glass under the lamp."));

        // Typed just before the removal: stored first, kept after it.
        typeAtEnd(*editor, QStringLiteral(" Then the wind came."));
        // The mark is still stored at this point, so its absence after the click is the work of
        // the removal.
        QVERIFY(storedHtml().contains(qs(commentId)));
        shown<StyledButton>(section, "remove-comment").at(0)->click();
        // Read straight after the click, without waiting: by then the removal must be in the file.
        // Both the id and the note's text have to be gone, and the sentence typed a moment ago has
        // to be there.
        const QString html = storedHtml();
        QVERIFY2(!html.contains(qs(commentId)) && !html.contains(QStringLiteral("storm night")), qPrintable(html));
        QVERIFY(html.contains(QStringLiteral("Then the wind came.")));
        QVERIFY(section->comments().empty());
        QTRY_VERIFY(shown<SectionRowButton>(section, "comment-passage").isEmpty());
        QVERIFY(section->hint()->isVisible());
        QCOMPARE(section->hint()->text(), QStringLiteral("Select a passage and choose Comment to add a note."));
        // The editor must show the same words as before; only the mark went.
        QTRY_COMPARE(editorText(*editor), QStringLiteral("The sea lay flat as glass under the lamp. Then the wind came."));
    }

    void eachSaveOfTheOpenChapterReloadsTheSnapshots() {
        auto editor = showEditor();
        auto panel = showPanel(RailPanel::history);
        auto* section = qobject_cast<SnapshotsSection*>(panel->section());
        QVERIFY(section);
        QTRY_VERIFY(section->hint()->isVisible());
        QCOMPARE(section->hint()->text(), QStringLiteral("No snapshots yet."));

        // The first save keeps a snapshot; the list follows without being asked.
        typeAtEnd(*editor, QStringLiteral("Keeper's log, first night."));
        // "Keeper's log, first night." counts as 4 words. The waiting comparison gives the editor
        // time to save by itself, since no button is pressed here.
        QTRY_COMPARE(texts(shown<SectionRowButton>(section, "snapshot")),
                     QStringList({QStringLiteral("Latest snapshot · 4 words")}));
        QVERIFY(!section->hint()->isVisible());

        // Saving one of the same text keeps none; a changed text gets its own.
        section->saveButton()->click();
        // The text is the one the first snapshot holds already, so the count stays at 1.
        QCOMPARE(section->versions().size(), size_t(1));
        typeAtEnd(*editor, QStringLiteral(" Calm."));
        section->saveButton()->click();
        QCOMPARE(section->versions().size(), size_t(2));
    }

    void restoringASnapshotKeepsWhatWasTypedBeforeIt() {
        // Builds a history of three snapshots with 3, 5 and 9 words. The first two are moved into
        // the past by the helper; the third is saved directly and stays recent.
        saveAtInjectedTime("The lamp burned.");
        saveAtInjectedTime("The lamp burned low tonight.");
        library().librarySaveDocument(chapterId(), paragraph("The lamp burned low tonight, and the sea rose."));
        // The saves above went past the model, so it is told before the editor opens the chapter.
        model_->chapterChanged(chapterId());

        auto editor = showEditor();
        auto panel = showPanel(RailPanel::history);
        auto* section = qobject_cast<SnapshotsSection*>(panel->section());
        QVERIFY(section);
        QTRY_COMPARE(texts(shown<SectionRowButton>(section, "snapshot")),
                     QStringList({QStringLiteral("Latest snapshot · 9 words"), QStringLiteral("Version 2 · 5 words"),
                                  QStringLiteral("Version 1 · 3 words")}));

        // The newest comes first, so index 2 is the oldest snapshot, "Version 1".
        shown<SectionRowButton>(section, "snapshot").at(2)->click();
        QVERIFY(section->preview());
        QCOMPARE(section->preview()->title()->text(), QStringLiteral("Version 1"));
        QCOMPARE(section->preview()->text()->text(), QStringLiteral("The lamp burned."));

        // "Cancel" in the alert changes nothing.
        presenter_->next = {0, {}};
        section->preview()->restoreButton()->click();
        QCOMPARE(presenter_->alerts.back().title, QStringLiteral("Restore this chapter snapshot?"));
        // The preview stays open after a cancel, and the same button is used again below.
        QVERIFY(section->preview()->isVisible());

        // Typed right before the restore and not saved by the test, so the restore itself must see
        // to it that this sentence is stored.
        typeAtEnd(*editor, QStringLiteral(" A gull cried."));
        // The token is compared afterwards: a new one shows that the chapter was opened afresh
        // with the restored text.
        const std::string token = *model_->openToken();
        presenter_->next = {1, {}};
        section->preview()->restoreButton()->click();

        QTRY_VERIFY(!section->preview());
        QVERIFY(model_->openToken() != token);
        QTRY_COMPARE(editorText(*editor), QStringLiteral("The lamp burned."));
        QCOMPARE(storedHtml(), QStringLiteral("<p>The lamp burned.</p>"));
        // What was typed is the newest snapshot now.
        QCOMPARE(runSql(libraryPath(), "SELECT content_html FROM chapter_version ORDER BY created_at DESC, rowid DESC "
                                       "LIMIT 1"),
                 QStringLiteral("<p>The lamp burned low tonight, and the sea rose. A gull cried.</p>"));
        // The 9 words from before and the 3 of "A gull cried." make 12.
        QTRY_COMPARE(texts(shown<SectionRowButton>(section, "snapshot")).value(0),
                     QStringLiteral("Latest snapshot · 12 words"));
        // Three from the setup and one for the typed text. The restored text adds none of its own.
        QCOMPARE(section->versions().size(), size_t(4));
        QCOMPARE(model_->alert(), std::nullopt);
    }

    void aRestoreThatCannotRunLeavesTheEditorAsItWas_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("stored");
        // The typed text cannot be stored: nothing is restored.
        QTest::newRow("the pending save fails")
            << "CREATE TRIGGER refuse BEFORE UPDATE ON chapter BEGIN SELECT RAISE(ABORT, 'injected'); END;"
            << "<p>The lamp burned low tonight.</p>";
        // The typed text is stored; keeping it as a snapshot fails, so the restore is undone.
        QTest::newRow("the restore fails")
            << "CREATE TRIGGER refuse BEFORE INSERT ON chapter_version BEGIN SELECT RAISE(ABORT, 'injected'); END;"
            << "<p>The lamp burned low tonight. A gull cried.</p>";
    }
    void aRestoreThatCannotRunLeavesTheEditorAsItWas() {
        QFETCH(QString, trigger);
        QFETCH(QString, stored);
        saveAtInjectedTime("The lamp burned.");
        library().librarySaveDocument(chapterId(), paragraph("The lamp burned low tonight."));
        model_->chapterChanged(chapterId());
        auto editor = showEditor();
        auto panel = showPanel(RailPanel::history);
        auto* section = qobject_cast<SnapshotsSection*>(panel->section());
        // Two saves gave two snapshots; index 1 below is the older one, whose text differs from
        // the chapter's.
        QTRY_COMPARE(shown<SectionRowButton>(section, "snapshot").size(), 2);
        shown<SectionRowButton>(section, "snapshot").at(1)->click();
        QVERIFY(section->preview());

        // The trigger goes in only now, because the setup above has to write to both tables.
        QCOMPARE(runSql(libraryPath(), trigger), QString());
        typeAtEnd(*editor, QStringLiteral(" A gull cried."));
        const std::string token = *model_->openToken();
        section->preview()->restoreButton()->click();
        QApplication::processEvents();

        // The preview stays open after a failure, as it does after a cancel.
        QVERIFY(section->preview() && section->preview()->isVisible());
        // The same token means that the chapter was not opened again, so the editor keeps its
        // text, the typed sentence included.
        QCOMPARE(model_->openToken(), std::optional<std::string>(token));
        QCOMPARE(editorText(*editor), QStringLiteral("The lamp burned low tonight. A gull cried."));
        // This is where the two cases part: with updates of the chapter refused the file keeps the
        // old text, and with snapshots refused it has the typed sentence, since that save had
        // already gone through.
        QCOMPARE(storedHtml(), stored);
        // Neither case may leave an extra snapshot behind.
        QCOMPARE(runSql(libraryPath(), "SELECT count(*) FROM chapter_version"), QStringLiteral("2"));
        // The failure has to reach the writer as an alert on the model.
        QTRY_VERIFY(model_->alert());
    }

    void theToolsSuggestTitlesOnlyWithAReadyWritingAI() {
        auto panel = showPanel(RailPanel::tools);
        auto* section = qobject_cast<ToolsSection*>(panel->section());
        QVERIFY(section);
        QList<StyledButton*> buttons = section->findChildren<StyledButton*>();
        // Sorted by position, so the comparison below is about the order on screen. Only the first
        // four are compared.
        std::sort(buttons.begin(), buttons.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        QStringList order;
        for (auto* button : buttons) order << button->text();
        QCOMPARE(order.mid(0, 4), (QStringList{"Suggest chapter titles…", "Writing AI Settings…", "Your tools…",
                                               "Browse AI tools"}));
        auto* suggest = shown<StyledButton>(section, "suggest-chapter-titles").value(0);
        QVERIFY(suggest);

        // Without a ready writing AI the button leads to its settings.
        suggest->click();
        QVERIFY(model_->showAISettings());
        QVERIFY(!section->titleSheet());
        // Cleared by hand, because the next click is checked for leaving it false.
        model_->setShowAISettings(false);

        // Enabled, a service and a model name are enough to make the configuration ready.
        WritingConfiguration config = model_->writingAI().configuration();
        config.enabled = true;
        config.service = ModelService::ollama;
        config.setModel(QStringLiteral("m"));
        model_->writingAI().setConfiguration(config);
        QVERIFY(model_->writingAI().configuration().isReady());
        suggest->click();
        QVERIFY(!model_->showAISettings());
        QVERIFY(section->titleSheet());
        // One sheet at a time.
        auto* sheet = section->titleSheet();
        suggest->click();
        // The same pointer comes back, so the second click neither replaced the sheet nor opened
        // another.
        QCOMPARE(section->titleSheet(), sheet);
        sheet->close();
        // The section drops its pointer some time after the close, hence the wait; the local copy
        // must not be used from here on.
        QTRY_VERIFY(!section->titleSheet());
    }

    void theToolsAskTheWindowForTheWritingAISettings() {
        auto panel = showPanel(RailPanel::tools);
        // The panel only raises a flag on the model. This presenter stands in for the window's
        // side and turns the flag into a sheet.
        WritingAISettingsPresenter presenter(*model_, panel.get());
        auto* settings = shown<StyledButton>(panel.get(), "writing-ai-settings").value(0);
        QVERIFY(settings);
        settings->click();
        QVERIFY(model_->showAISettings());
        QTRY_VERIFY(presenter.sheet());
        QVERIFY(presenter.sheet()->findChild<StyledButton*>(QStringLiteral("voice-library")));
        // A second press while the settings are open keeps the one sheet.
        auto* sheet = presenter.sheet();
        settings->click();
        // Gives a second sheet the chance to appear before the pointer is compared.
        QApplication::processEvents();
        QCOMPARE(presenter.sheet(), sheet);
        sheet->reject();
        // Rejecting the sheet lowers the flag at once, which lets a later press raise it again;
        // the presenter lets go of the sheet a little later.
        QVERIFY(!model_->showAISettings());
        QTRY_VERIFY(!presenter.sheet());
    }

    void withoutAChapterASectionShowsNothing() {
        auto panel = showPanel(RailPanel::comments);
        QVERIFY(panel->section());
        // With no book there is no chapter, and section() then returns null, so a caller has to
        // check it after the selection changes.
        model_->selectBook(std::nullopt);
        QVERIFY(!panel->section());
    }
};

QTEST_MAIN(DraftSidePanelTest)
#include "draft_side_panel_test.moc"
