// The writer tools sheet over a real library: the empty state, building a counting tool
// through the form and running it, a save from a stale copy that keeps the form open,
// the draft button only while writing AI is ready, and deleting a tool.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <quenbar/bindings.h>

#include "controls/Segmented.h"
#include "controls/Sheet.h"
#include "library/LibraryModel.h"
#include "support/themed_test.h"
#include "theme/Icons.h"
#include "writing_ai/WriterToolsSheet.h"
#include "writing_ai_service/WritingConnection.h"

// Each test opens the sheet on a new library with one book and works through the same calls and
// fields as a writer: edit opens the form, save stores the tool, run produces the output, and
// askDelete followed by confirmDelete removes it. Results are checked twice where it matters, in
// the sheet's own state and in the library's list of tools. The form changes with the choices made
// in it, so widgets are looked up again by name when they are needed.
class WriterToolsSheetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    std::unique_ptr<LibraryModel> model_;
    std::string book_;

    std::unique_ptr<WriterToolsSheet> openSheet() {
        auto sheet = std::make_unique<WriterToolsSheet>(*model_, model_->library(), book_, model_->writingAI());
        sheet->show();
        return sheet;
    }
    // New parts of the sheet show once the event loop has run.
    template <class T>
    static T* shown(const WriterToolsSheet& sheet, const char* name) {
        QCoreApplication::processEvents();
        // Several widgets can share a name, so the first one not hidden inside the sheet is taken.
        // Null means there is none, and tests use that to check that a part is absent.
        for (T* widget : sheet.findChildren<T*>(QString::fromLatin1(name)))
            if (widget->isVisibleTo(&sheet)) return widget;
        return nullptr;
    }
    // The form of a tool that counts the given words.
    static bool fillCountingTool(WriterToolsSheet& sheet, const QString& name, const QString& terms) {
        // The order matters: name, type, measurement, then words. Each field is looked up after
        // the choice before it, so one that the choice brings into the form is found. False means
        // a field or the measurement was not there.
        auto* field = shown<QLineEdit>(sheet, "tool-name");
        if (!field) return false;
        field->clear();
        QTest::keyClicks(field, name);
        auto* type = shown<Segmented>(sheet, "tool-type");
        if (!type) return false;
        emit type->select(true);
        auto* metric = shown<QComboBox>(sheet, "measurement");
        // findData gives -1 for an unknown value, and setting that index would clear the box
        // instead of failing.
        if (!metric || metric->findData(QStringLiteral("keywordCount")) < 0) return false;
        const int index = metric->findData(QStringLiteral("keywordCount"));
        metric->setCurrentIndex(index);
        // Qt sends activated for a choice made by the user, not for setCurrentIndex, so the signal
        // is sent by hand to reach whatever the form does on a choice.
        emit metric->activated(index);
        auto* words = shown<QLineEdit>(sheet, "terms");
        if (!words) return false;
        QTest::keyClicks(words, terms);
        return true;
    }

private slots:
    void initTestCase() { QVERIFY(icons::loadFont()); }

    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        model_ = std::make_unique<LibraryModel>(fixture_->dir.filePath("library.sqlite").toStdString(),
                                                fixture_->prefs, std::nullopt, nullptr, nullptr);
        model_->createBook("Rain", "en");
        // front() on an empty list is undefined, so the test waits until the new book is listed.
        QVERIFY(QTest::qWaitFor([&] { return !model_->books().empty(); }, 10'000));
        book_ = model_->books().front().id;
    }

    void cleanup() {
        model_.reset();
        fixture_.reset();
    }

    void aCountingToolIsBuiltRunAndDeleted() {
        auto sheet = openSheet();
        QTRY_VERIFY(shown<QLabel>(*sheet, "empty-state"));
        QVERIFY(!sheet->selected());

        // No tool means a new one; passing an existing tool opens the form on that one, as the
        // stale-copy test does.
        sheet->edit(std::nullopt);
        QVERIFY(sheet->building());
        // Writing AI is off: the model cannot draft a tool.
        QVERIFY(!shown<QWidget>(*sheet, "draft"));
        QVERIFY(fillCountingTool(*sheet, QStringLiteral("Rain count"), QStringLiteral("rain, storm")));
        sheet->save();
        // On failure this prints the sheet's own message, which says why the save was refused.
        QVERIFY2(sheet->message().isEmpty(), qPrintable(sheet->message()));
        QVERIFY(!sheet->building());
        QCOMPARE(sheet->tools().size(), std::size_t(1));
        // A successful save closes the form and leaves the new tool selected, so run() below has
        // something to work on.
        QVERIFY(sheet->selected());
        QCOMPARE(sheet->selected()->name, std::string("Rain count"));
        const auto stored = model_->library()->customTools();
        QCOMPARE(stored.size(), std::size_t(1));
        // The words are stored as one string just as typed, comma and space included, not as a
        // list.
        QVERIFY(stored[0].definition.find("\"metricInput\":\"rain, storm\"") != std::string::npos);
        QVERIFY(shown<QLabel>(*sheet, "computed-note"));

        sheet->run();
        // The run finishes later, so the output is read after running() turns false, with up to 15
        // seconds allowed.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->running(), 15'000);
        QVERIFY2(sheet->message().isEmpty(), qPrintable(sheet->message()));
        QVERIFY(!sheet->output().isEmpty());
        // A measurement's table shows through the report view, not as raw JSON.
        QTRY_VERIFY(shown<QWidget>(*sheet, "report-output"));
        QVERIFY(!shown<QWidget>(*sheet, "plain-output"));

        sheet->askDelete(*sheet->selected());
        Sheet* confirm = nullptr;
        for (auto* box : sheet->findChildren<Sheet*>(QStringLiteral("confirm-delete")))
            if (box->isVisible()) confirm = box;
        QVERIFY(confirm);
        QCOMPARE(confirm->windowTitle(), QStringLiteral("Delete this tool and its saved results?"));
        sheet->confirmDelete();
        QVERIFY(sheet->tools().empty());
        QVERIFY(!sheet->selected());
        QVERIFY(model_->library()->customTools().empty());
    }

    void aSaveFromAStaleCopyKeepsTheForm() {
        // Without an id and a version this installs a new tool; the call further down passes both
        // and so replaces it.
        const auto first = model_->library()->customToolInstall(
            std::nullopt, std::nullopt, R"({"kind":"computed","metric":"wordsPerChapter","name":"Lengths"})");
        auto sheet = openSheet();
        QTRY_VERIFY(sheet->selected().has_value());
        QCOMPARE(sheet->selected()->id, first.id);
        // The form now holds the tool as it was at first.version. The replacement below makes that
        // version out of date, which is what the save is refused for.
        sheet->edit(sheet->selected());
        QVERIFY(sheet->building());
        // Another window replaces the tool meanwhile.
        model_->library()->customToolInstall(first.id, first.version,
                                             R"({"kind":"computed","metric":"wordsPerChapter","name":"Elsewhere"})");
        auto* name = shown<QLineEdit>(*sheet, "tool-name");
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("Lengths"));
        // The keys go in after the existing text, giving "Lengths again". The text must survive
        // the refused save, so the writer loses no typing.
        QTest::keyClicks(name, QStringLiteral(" again"));
        sheet->save();
        QCOMPARE(sheet->message(), QStringLiteral("The tool changed. Reopen it and try again."));
        QVERIFY(sheet->building());
        // Looked up anew, because the earlier pointer may not be the field shown after the save.
        QCOMPARE(shown<QLineEdit>(*sheet, "tool-name")->text(), QStringLiteral("Lengths again"));
    }

    void theDraftButtonNeedsAReadyModel() {
        // Enabled, a local service and a model name are enough to count as ready. No server runs
        // in this test, and the button is not pressed.
        WritingConfiguration config = model_->writingAI().configuration();
        config.enabled = true;
        config.service = ModelService::ollama;
        config.setModel(QStringLiteral("m"));
        model_->writingAI().setConfiguration(config);
        auto sheet = openSheet();
        sheet->edit(std::nullopt);
        auto* draft = shown<QWidget>(*sheet, "draft");
        QVERIFY(draft);
        QVERIFY(!draft->isEnabled());
        auto* describe = shown<QWidget>(*sheet, "describe");
        QVERIFY(describe);
        // Three spaces are still a blank description. The words typed next go in after them, and
        // then the button opens.
        QTest::keyClicks(describe, QStringLiteral("   "));
        QVERIFY(!draft->isEnabled());
        QTest::keyClicks(describe, QStringLiteral("count the storms"));
        QVERIFY(draft->isEnabled());
    }
};

QTEST_MAIN(WriterToolsSheetTest)
#include "writer_tools_sheet_test.moc"
