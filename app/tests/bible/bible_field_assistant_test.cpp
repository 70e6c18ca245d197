// The story-bible field assistant against a fake Ollama on 127.0.0.1: the suggestion is
// trimmed and written into the chosen field only while the field holds what it held
// when it was asked for.

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>
#include <mutex>

#include "bible/BibleFieldAssistant.h"
#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "support/fake_http_server.h"
#include "support/themed_test.h"
#include "writing_ai_service/WritingConnection.h"

class BibleFieldAssistantTest : public QObject {
    Q_OBJECT

    FakeHttpServer server_;
    // Guards reply_, which the test sets while the server's handler may read it on another thread.
    std::mutex mutex_;
    QString reply_;
    std::unique_ptr<ThemeFixture> fixture_;
    std::unique_ptr<LibraryModel> model_;
    quenbar::BibleEntry entry_;
    // Counts the sheet's callback, which should come once for a written suggestion and not at all
    // for a refused one.
    int updates_ = 0;

    LibraryModel::Library& library() { return *model_->library(); }
    const std::string& book() { return *model_->selectedBookID(); }
    void answer(const QString& text) {
        std::lock_guard lock(mutex_);
        reply_ = text;
    }
    std::unique_ptr<BibleFieldAssistant> openSheet() {
        // The sheet is given entry_ as it stands at this moment, so a test that needs other fields
        // changes entry_ before calling this.
        auto sheet = std::make_unique<BibleFieldAssistant>(*model_, book(), entry_, [this] { ++updates_; });
        sheet->show();
        return sheet;
    }
    bool suggest(BibleFieldAssistant& sheet) {
        sheet.suggest();
        // True means only that the run has ended. A blank reply ends it as well, so callers still
        // check the text.
        return QTest::qWaitFor([&] { return !sheet.running(); }, 20000);
    }
    std::string stored(const std::string& key) {
        // Read afresh from the library, so it shows what was really saved and not the sheet's
        // copy. Template fields and other fields are both searched, and "(none)" tells a missing
        // field from an empty one.
        const quenbar::BibleEntry entry = library().bibleById(entry_.id);
        for (const auto* fields : {&entry.fields, &entry.otherFields})
            for (const auto& field : *fields)
                if (field.info.key == key) return field.value;
        return "(none)";
    }

private slots:
    void initTestCase() {
        // The route is set before the server starts. One server serves all tests, and each init()
        // points a new model at its port.
        server_.post("/api/chat", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            // Ollama's chat answer carries the generated text in message.content, so the wanted
            // reply is wrapped that way.
            res.set_content(QJsonDocument(QJsonObject{{"message", QJsonObject{{"content", reply_}}}})
                                .toJson(QJsonDocument::Compact)
                                .toStdString(),
                            "application/json");
        });
        server_.start();
    }

    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        model_ = std::make_unique<LibraryModel>(fixture_->dir.filePath("library.sqlite").toStdString(), fixture_->prefs,
                                                std::nullopt, nullptr, nullptr);
        model_->createBook("Book", "en");
        // The configuration is changed as a whole: taken out, edited and handed back through
        // setConfiguration().
        WritingConfiguration config = model_->writingAI().configuration();
        config.enabled = true;
        config.service = ModelService::ollama;
        config.setModel(QStringLiteral("m"));
        config.setPort(quint16(server_.port()));
        model_->writingAI().setConfiguration(config);
        const std::string id = library().bibleCreateEntry(book(), quenbar::EntryType::character).id;
        library().bibleRenameEntry(id, "Elara");
        // Read back after the rename, so entry_ holds the new name together with the field list
        // that the sheet offers.
        entry_ = library().bibleById(id);
        updates_ = 0;
        // The blanks and line breaks around the sentence are there so that the tests can see them
        // trimmed.
        answer(QStringLiteral("  Quiet, watchful and stubborn.\n\n"));
    }

    void cleanup() {
        // The model goes first, because it was built on the fixture's preferences and on a
        // database in its directory.
        model_.reset();
        fixture_.reset();
    }

    void theSuggestionFillsTheChosenField() {
        auto sheet = openSheet();
        QCOMPARE(sheet->field(), QString::fromStdString(entry_.fields.front().info.key));
        // The test switches between the fields at 0 and 1, so it needs at least two.
        QVERIFY(sheet->picker()->count() > 1);
        const QString key = sheet->picker()->itemData(1).toString();
        sheet->setField(key);
        QVERIFY(suggest(*sheet));
        QCOMPARE(sheet->text(), QStringLiteral("Quiet, watchful and stubborn."));
        // isVisibleTo() asks about the button relative to the sheet, whether or not the window
        // itself is on screen yet.
        QVERIFY(sheet->useButton()->isVisibleTo(sheet.get()));
        // Another field clears the suggestion.
        sheet->setField(sheet->picker()->itemData(0).toString());
        QVERIFY(sheet->text().isEmpty());
        QVERIFY(!sheet->useButton()->isVisibleTo(sheet.get()));
        sheet->setField(key);
        QVERIFY(suggest(*sheet));
        // Nothing has touched the field since the request, so the text is stored, the callback
        // runs once and the sheet closes as accepted.
        sheet->useSuggestion();
        QCOMPARE(sheet->result(), int(QDialog::Accepted));
        QCOMPARE(stored(key.toStdString()), std::string("Quiet, watchful and stubborn."));
        QCOMPARE(updates_, 1);
    }

    void aChangedFieldIsNotOverwritten() {
        auto sheet = openSheet();
        const std::string key = sheet->field().toStdString();
        QVERIFY(suggest(*sheet));
        // Written past the sheet after the suggestion arrived, so the field no longer holds what
        // it held at the request.
        library().bibleSetData(entry_.id, {quenbar::FieldValue{key, "Typed by the writer"}});
        sheet->useSuggestion();
        QCOMPARE(sheet->status(), QStringLiteral("The field has changed. Request a fresh suggestion."));
        QCOMPARE(stored(key), std::string("Typed by the writer"));
        // A refusal must leave no trace: the writer's text stays, no update is reported and the
        // sheet remains open.
        QCOMPARE(updates_, 0);
        QVERIFY(sheet->isVisible());
    }

    void aBlankReplyOffersNothing() {
        answer(QStringLiteral(" \n\t "));
        auto sheet = openSheet();
        QVERIFY(suggest(*sheet));
        QVERIFY(sheet->text().isEmpty());
        QVERIFY(!sheet->useButton()->isVisibleTo(sheet.get()));
    }

    void anEntryWithoutTemplateFieldsStartsWithNone() {
        // Only the test's copy changes, not the library. The fields are copied across before the
        // template list is cleared, so the entry still has fields but none from its template.
        entry_.otherFields = entry_.fields;
        entry_.fields.clear();
        auto sheet = openSheet();
        QVERIFY(sheet->field().isEmpty());
        QVERIFY(!sheet->suggestButton()->isEnabled());
    }
};

QTEST_MAIN(BibleFieldAssistantTest)
#include "bible_field_assistant_test.moc"
