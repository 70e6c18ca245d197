// The manuscript search sheet's similar-meaning mode over a real library, with sentence
// vectors from a fake local model server of the test's own: a description finds the
// passage of the same meaning though they share no word, short descriptions and empty
// searches get their lines, the chapter picker narrows the search, a hit opens marked
// in the editor, and without an embedding model the sheet shows the fallback.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "controls/ButtonStyles.h"
#include "controls/DisclosureGroup.h"
#include "controls/Segmented.h"
#include "search/ManuscriptSearch.h"
#include "search/SearchHitRow.h"
#include "search_workspace.h"
#include "support/fake_embedding_service.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

const std::vector<std::pair<const char*, const char*>> harbour{
    {"Arrival", "<p>She lit the lantern at dusk.</p><p>The tide rolled over the shore and the surf broke.</p>"},
    {"The Wake", "<p>They wept at the funeral, heavy with sorrow.</p>"},
    {"Hearth", "<p>Embers glowed and smoke rose from the burning logs.</p>"},
};

}  // namespace

class ManuscriptMeaningSearchTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SearchWorkspace> space_;
    std::unique_ptr<FakeEmbeddingService> server_;

    std::unique_ptr<ManuscriptSearch> meaningSheet() {
        auto sheet = std::make_unique<ManuscriptSearch>(space_->model->library(), space_->book, *space_->model);
        sheet->resize(640, 560);
        sheet->show();
        // As the writer does: the second segment.
        sheet->modePicker()->segments()[1]->click();
        return sheet;
    }
    static void describe(ManuscriptSearch& sheet, const QString& text) {
        QSignalSpy searched(&sheet, &ManuscriptSearch::searched);
        sheet.queryField()->setText(text);
        QVERIFY(searched.wait(20000));
    }
    static QStringList excerpts(const ManuscriptSearch& sheet) {
        QStringList out;
        for (SearchHitRow* row : sheet.hitRows()) out << row->excerpt()->text();
        return out;
    }

private slots:
    void init() {
        space_ = std::make_unique<SearchWorkspace>();
        space_->writeBook(harbour);
        server_ = std::make_unique<FakeEmbeddingService>();
        space_->model->writingAI().setConfiguration(server_->configuration());
    }
    void cleanup() {
        space_.reset();
        server_.reset();
    }

    void aDescriptionFindsThePassageOfTheSameMeaning() {
        auto sheet = meaningSheet();
        QVERIFY(sheet->meaning());
        QCOMPARE(sheet->queryField()->placeholderText(), QStringLiteral("Describe the moment you want to find…"));
        QVERIFY(!sheet->filtersGroup()->isVisible());
        QVERIFY(!sheet->presetsGroup()->isVisible());
        QVERIFY(sheet->meaningChapterPicker()->isVisible());

        describe(*sheet, QStringLiteral("Waves of the open ocean"));
        QVERIFY(!sheet->failure());
        QCOMPARE(sheet->result()->groups.size(), std::size_t(1));
        QCOMPARE(sheet->result()->groups[0].title, std::string("Similar passages"));
        QCOMPARE(sheet->result()->groups[0].countLabel, std::string("1"));
        QCOMPARE(excerpts(*sheet), QStringList{"The tide rolled over the shore and the surf broke."});
        SearchHitRow* hit = sheet->hitRows()[0];
        QCOMPARE(hit->hit().id, space_->chapters[0] + ":1:0");
        QCOMPARE(hit->title()->text(), QStringLiteral("Arrival"));
        QVERIFY(hit->caption()->text().startsWith(QStringLiteral("Manuscript")));
        QVERIFY(!sheet->progressRow()->isVisible());
        // Laid out before it is drawn.
        QTRY_VERIFY(hit->isVisible() && hit->height() > 0);
        QVERIFY(sheet->grab().save(QStringLiteral(QUENBAR_TEST_OUTPUT_DIR) + "/manuscript-meaning-search.png"));
        // The description and the book's four paragraphs, all to the local server.
        QCOMPARE(server_->embedded.load(), 5);

        // The chapter picker narrows the search; the other chapters hold nothing of the sea.
        QComboBox* picker = sheet->meaningChapterPicker();
        const int wake = picker->findData(QString::fromStdString(space_->chapters[1]));
        QSignalSpy searched(sheet.get(), &ManuscriptSearch::searched);
        picker->setCurrentIndex(wake);
        emit picker->activated(wake);
        QVERIFY(searched.wait(20000));
        QVERIFY(sheet->result()->groups.empty());
        QCOMPARE(sheet->messageLine()->text(), QStringLiteral("No similar passages found."));
        // The keyword filters show the same chapter.
        QCOMPARE(sheet->chapterPicker()->currentIndex(), wake);
        picker->setCurrentIndex(0);
        emit picker->activated(0);
        QVERIFY(searched.wait(20000));

        // Going to the passage marks it in the editor.
        QTest::mouseClick(sheet->hitRows()[0]->goButton(), Qt::LeftButton);
        QTRY_COMPARE(space_->textView()->textCursor().selectedText(),
                     QStringLiteral("The tide rolled over the shore and the surf broke."));
    }

    void shortAndUnmatchedDescriptions() {
        auto sheet = meaningSheet();
        bool progressShown = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] { progressShown |= sheet->progressRow()->isVisible(); });
        watch.start(1);
        describe(*sheet, QStringLiteral("  waves  "));
        QCOMPARE(sheet->messageLine()->text(), QStringLiteral("Describe a moment in six or more characters."));
        QVERIFY(sheet->result()->groups.empty());
        QVERIFY(!progressShown);
        QCOMPARE(server_->http.count("/api/embed"), 0);

        // Nothing of the description's meaning stands in the book.
        describe(*sheet, QStringLiteral("A quiet afternoon in the library"));
        QCOMPARE(sheet->messageLine()->text(), QStringLiteral("No similar passages found."));

        // Back to keywords: the same text, searched by the core.
        QSignalSpy searched(sheet.get(), &ManuscriptSearch::searched);
        sheet->modePicker()->segments()[0]->click();
        QVERIFY(searched.wait(20000));
        QCOMPARE(sheet->queryField()->text(), QStringLiteral("A quiet afternoon in the library"));
        QCOMPARE(sheet->queryField()->placeholderText(),
                 QStringLiteral("Search manuscript, notes, outline, and story bible…"));
        QVERIFY(sheet->filtersGroup()->isVisible());
        QVERIFY(!sheet->meaningChapterPicker()->isVisible());
        QVERIFY(sheet->result()->empty.has_value());
    }

    void withoutAnEmbeddingModelTheSheetPointsToKeywords() {
        auto chatOnly = std::make_unique<FakeEmbeddingService>(ModelService::ollama, false);
        space_->model->writingAI().setConfiguration(chatOnly->configuration());
        auto sheet = meaningSheet();
        describe(*sheet, QStringLiteral("Waves of the open ocean"));
        QCOMPARE(*sheet->failure(),
                 QStringLiteral("This computer has no sentence model for English. Use keyword search for this language."));
        QVERIFY(!sheet->result());
        QVERIFY(sheet->hitRows().empty());
        QCOMPARE(chatOnly->http.count("/api/embed"), 0);
        // Once the server has one, the same sheet finds the passage.
        space_->model->writingAI().setConfiguration(server_->configuration());
        describe(*sheet, QStringLiteral("Waves of the open sea"));
        QCOMPARE(excerpts(*sheet), QStringList{"The tide rolled over the shore and the surf broke."});
    }
};

QTEST_MAIN(ManuscriptMeaningSearchTest)
#include "manuscript_meaning_search_test.moc"
