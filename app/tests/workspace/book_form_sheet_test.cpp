// The book form sheet over a real library in a temporary folder, with a small
// stand-in for the library model's book steps.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <quenbar/bindings.h>

#include "workspace/BookFormSheet.h"
#include "controls/ButtonStyles.h"
#include "support/themed_test.h"

using Library = quenbar::bindings::BookLibrary;

namespace {

// What the library model does for the sheet, over the open library.
struct StandInModel {
    // Held by reference, so the library must outlive this object; cleanup() resets them in that
    // order.
    Library& library;
    // Holds the last error text. Nothing here clears it after a later success, so a test that sets
    // it by hand keeps it set.
    std::optional<QString> alert;
    std::vector<std::pair<std::string, std::string>> created;
    int saves = 0;
    std::vector<quenbar::ProjectSummary> deleteAsked;
    int importerShown = 0;

    BookFormHost host() {
        BookFormHost host;
        host.bookSettingsForm = [this](const std::string& id) -> std::optional<quenbar::BookSettingsForm> {
            try {
                return library.bookSettings(id);
            } catch (const std::exception& error) {
                alert = QString::fromStdString(error.what());
                return std::nullopt;
            }
        };
        // The attempt is counted before the library is called, so a save that throws still raises
        // the count. False tells the sheet that nothing was stored.
        host.saveBookSettings = [this](const std::string& id, const quenbar::BookSettings& settings) {
            ++saves;
            try {
                library.booksUpdate(id, settings);
                return true;
            } catch (const std::exception& error) {
                alert = QString::fromStdString(error.what());
                return false;
            }
        };
        // Returns nothing, so a failure reaches the sheet only through alert. The title and
        // language are recorded first, exactly as the sheet passed them.
        host.createBook = [this](const std::string& title, const std::string& language) {
            created.emplace_back(title, language);
            try {
                library.booksCreate(quenbar::NewBook{title, language});
            } catch (const std::exception& error) {
                alert = QString::fromStdString(error.what());
            }
        };
        host.alert = [this] { return alert; };
        host.books = [this] { return library.libraryProjects(); };
        // Only records the request and deletes nothing, so the book is still in the library
        // afterwards.
        host.presentDeleteBook = [this](const quenbar::ProjectSummary& book) { deleteAsked.push_back(book); };
        host.showImporter = [this] { ++importerShown; };
        return host;
    }
};

QString copy(quenbar::CopyKey key) { return QString::fromStdString(quenbar::bindings::copyText(key)); }

// setText replaces the whole content and emits textChanged but not textEdited. Tests that need key
// events use QTest::keyClicks instead, which adds to what is there.
void type(QLineEdit* field, const QString& text) { field->setText(text); }

}  // namespace

class BookFormSheetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> themed_;
    // The members from here to model_ are declared in order of dependence: the library's file lies
    // in the folder and the model refers to the library. Destruction in reverse order is therefore
    // right even without cleanup().
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Library> library_;
    std::unique_ptr<StandInModel> model_;
    std::string book_;

    // Shows the sheet without running a modal loop, so the case goes on at once and can read
    // result() and isVisible() after each click.
    std::unique_ptr<BookFormSheet> sheet(LibraryModel::BookForm form) {
        auto sheet = std::make_unique<BookFormSheet>(std::move(form), model_->host());
        sheet->show();
        return sheet;
    }
    std::unique_ptr<BookFormSheet> settingsSheet() { return sheet(LibraryModel::BookForm::settings(book_)); }

private slots:
    void init() {
        themed_ = std::make_unique<ThemeFixture>();
        dir_ = std::make_unique<QTemporaryDir>();
        library_ = std::make_unique<Library>(dir_->filePath("library.sqlite").toStdString());
        model_ = std::make_unique<StandInModel>(StandInModel{*library_});
        book_ = library_->booksCreate(quenbar::NewBook{"The Long Field", "en"}).id;
        // The values are chosen to be told apart: the language differs from the "en" the book was
        // created with, and "Sea Shanties" is a genre outside the presets. The target gives later
        // cases something to clear.
        library_->booksUpdate(book_, quenbar::BookSettings{"The Long Field", "Two sisters and a farm.",
                                                           {"Literary Fiction", "Sea Shanties"}, 80000, "fr"});
    }
    // Runs against the order of creation: the model lets go of the library, and the library closes
    // its file before the folder is removed.
    void cleanup() {
        model_.reset();
        library_.reset();
        dir_.reset();
        themed_.reset();
    }

    // The rows fix the grammar: an optional sign, then ASCII digits, with a result that fits in 64
    // bits. Spaces, separators, fractions and exponents are refused, not trimmed or cut short.
    // Empty text is a separate matter, covered by emptyOrZeroTargetIsStoredAsNone.
    void targetWordCountIsAnUnsignedDecimal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<quint64>("value");
        QTest::newRow("plain") << "500" << true << quint64(500);
        QTest::newRow("plus") << "+500" << true << quint64(500);
        QTest::newRow("zero") << "0" << true << quint64(0);
        // A minus sign is accepted only when the value is zero, which is why "-0" and "-000" pass
        // while "-5" fails.
        QTest::newRow("minus zero") << "-0" << true << quint64(0);
        QTest::newRow("minus zeros") << "-000" << true << quint64(0);
        // This is 2^64 - 1, the top of the unsigned range. The next row adds one and must be
        // refused, not wrap round to 0.
        QTest::newRow("largest") << "18446744073709551615" << true << quint64(18446744073709551615ull);
        QTest::newRow("one past the largest") << "18446744073709551616" << false << quint64(0);
        QTest::newRow("leading space") << " 500" << false << quint64(0);
        QTest::newRow("trailing space") << "500 " << false << quint64(0);
        QTest::newRow("grouped") << "5,000" << false << quint64(0);
        QTest::newRow("negative") << "-5" << false << quint64(0);
        QTest::newRow("suffix") << "5k" << false << quint64(0);
        QTest::newRow("fraction") << "1.5" << false << quint64(0);
        QTest::newRow("exponent") << "1e3" << false << quint64(0);
        QTest::newRow("sign alone") << "+" << false << quint64(0);
        QTest::newRow("two signs") << "+-1" << false << quint64(0);
        // U+0665 is the Arabic-Indic digit five. It counts as a digit in Unicode, so a check based
        // on QChar::isDigit alone would let it through.
        QTest::newRow("other digits") << QString::fromUtf8("\u0665") << false << quint64(0);
    }
    void targetWordCountIsAnUnsignedDecimal() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(quint64, value);
        const auto parsed = parseTargetWordCount(text);
        QCOMPARE(parsed.has_value(), valid);
        // The zero in the invalid rows is only a filler and is not compared.
        if (valid) QCOMPARE(quint64(*parsed), value);

        // The same text goes through the sheet as well, so the confirm button has to follow the
        // parser's verdict in every row.
        auto form = settingsSheet();
        type(form->targetField(), text);
        QCOMPARE(form->confirmButton()->isEnabled(), valid);
    }

    void settingsAreFilledFromTheLibraryAndSavedBack() {
        auto form = settingsSheet();
        QVERIFY(form->ready());
        QCOMPARE(form->titleField()->text(), QStringLiteral("The Long Field"));
        QCOMPARE(form->titleField()->objectName(), QStringLiteral("book-title"));
        QCOMPARE(form->titleField()->accessibleName(), copy(quenbar::CopyKey::manuscriptTitle));
        QCOMPARE(form->descriptionField()->toPlainText(), QStringLiteral("Two sisters and a farm."));
        QCOMPARE(form->targetField()->text(), QStringLiteral("80000"));
        QCOMPARE(form->language(), QStringLiteral("fr"));
        QCOMPARE(form->languagePicker()->currentData().toString(), QStringLiteral("fr"));
        // The first entry stands for an undecided language. Its label depends on the form: a new
        // book words it differently, as newBookNeedsATitleAndKeepsItAsTyped checks.
        QCOMPARE(form->languagePicker()->itemData(0).toString(), QStringLiteral("und"));
        QCOMPARE(form->languagePicker()->itemText(0), QStringLiteral("Detect / decide later"));
        QVERIFY(form->confirmButton()->isEnabled());
        QVERIFY(form->deleteButton()->isVisibleTo(form.get()));

        // The presets come first, then the selected genres that are not among them.
        const auto presets = library_->bookSettings(book_).genrePresets;
        // Guards the calls to presets.front() below, which would be undefined on an empty list.
        QVERIFY(!presets.empty());
        const QStringList options = form->genreOptions();
        // Two genres are selected but only one is added to the presets, so "Literary Fiction" must
        // be shown once, as a preset, and not repeated at the end.
        QCOMPARE(options.size(), qsizetype(presets.size()) + 1);
        QCOMPARE(options.first(), QString::fromStdString(presets.front()));
        QCOMPARE(options.last(), QStringLiteral("Sea Shanties"));
        QVERIFY(form->genreBox("Sea Shanties")->isChecked());

        type(form->titleField(), "The Longer Field");
        form->descriptionField()->setPlainText("Three sisters.");
        // Unchecking a genre outside the presets removes its box altogether, because only the
        // selection kept it in the list.
        form->genreBox("Sea Shanties")->click();
        QVERIFY(!form->genreOptions().contains("Sea Shanties"));
        const QString preset = QString::fromStdString(presets.front());
        // The first preset may be one the book already has. Clicking without this check would then
        // uncheck it and break the assertion on the saved genres.
        if (!form->genreBox(preset)->isChecked()) form->genreBox(preset)->click();
        type(form->targetField(), "+95000");
        const int german = form->languagePicker()->findData("de");
        QVERIFY(german >= 0);
        form->languagePicker()->setCurrentIndex(german);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the test emits it to act as one.
        emit form->languagePicker()->activated(german);

        // The spy is set up before the click, since the sheet finishes while the click is being
        // handled.
        QSignalSpy finished(form.get(), &QDialog::finished);
        form->confirmButton()->click();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(form->result(), int(QDialog::Accepted));

        const auto saved = library_->bookSettings(book_).settings;
        QCOMPARE(saved.title, std::string("The Longer Field"));
        QCOMPARE(saved.description, std::string("Three sisters."));
        QVERIFY(std::find(saved.genres.begin(), saved.genres.end(), presets.front()) != saved.genres.end());
        QVERIFY(std::find(saved.genres.begin(), saved.genres.end(), "Sea Shanties") == saved.genres.end());
        // The plus sign is gone: "+95000" was parsed to a number before it was stored.
        QCOMPARE(saved.targetWordCount, std::optional<uint64_t>(95000));
        QCOMPARE(saved.manuscriptLanguage, std::string("de"));
    }

    // A stored language that the picker does not list is appended as the last entry and selected.
    // Without that, confirming an untouched form would replace "sv" with some other language.
    void aLanguageOutsideTheListIsOfferedAndKept() {
        library_->booksUpdate(book_, quenbar::BookSettings{"The Long Field", "", {}, std::nullopt, "sv"});
        auto form = settingsSheet();
        auto* picker = form->languagePicker();
        QCOMPARE(picker->itemData(picker->count() - 1).toString(), QStringLiteral("sv"));
        QCOMPARE(picker->currentIndex(), picker->count() - 1);
        form->confirmButton()->click();
        QCOMPARE(library_->bookSettings(book_).settings.manuscriptLanguage, std::string("sv"));
    }

    void emptyOrZeroTargetIsStoredAsNone_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("empty") << "";
        QTest::newRow("zero") << "0";
        QTest::newRow("minus zero") << "-0";
    }
    // Zero is valid input but means no target. The book starts with 80000, so an empty value
    // afterwards proves that the old target was cleared and not merely left unwritten.
    void emptyOrZeroTargetIsStoredAsNone() {
        QFETCH(QString, target);
        auto form = settingsSheet();
        type(form->targetField(), target);
        QVERIFY(form->confirmButton()->isEnabled());
        form->confirmButton()->click();
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QVERIFY(!library_->bookSettings(book_).settings.targetWordCount.has_value());
    }

    // An empty title does not block saving here, unlike in the form for a new book: the book
    // already has a title to fall back on. Return is sent to the sheet itself, so this also covers
    // confirming by keyboard.
    void emptySettingsTitleKeepsThePreviousTitle() {
        auto form = settingsSheet();
        form->titleField()->clear();
        QVERIFY(form->confirmButton()->isEnabled());
        QTest::keyClick(form.get(), Qt::Key_Return);
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QCOMPARE(library_->bookSettings(book_).settings.title, std::string("The Long Field"));
    }

    // One and two lines share the smallest height, three and five grow, and nine stays at the
    // height of five. The height is read straight after the text is set, so the field must resize
    // at once and not on a later event.
    void descriptionGrowsFromTwoLinesToFive() {
        auto form = settingsSheet();
        auto* description = form->descriptionField();
        const auto heightFor = [&](int lines) {
            QStringList text;
            for (int i = 0; i < lines; ++i) text << QStringLiteral("line");
            description->setPlainText(text.join(u'\n'));
            return description->height();
        };
        const int one = heightFor(1);
        QCOMPARE(heightFor(2), one);
        const int three = heightFor(3);
        QVERIFY(three > one);
        const int five = heightFor(5);
        QVERIFY(five > three);
        QCOMPARE(heightFor(9), five);
    }

    // The list changes only through the Add button and the boxes. The text is trimmed, so "  Cozy
    // Mystery " becomes "Cozy Mystery", and a repeat is recognised whatever its case. All of it
    // stays in the form: the save count is still zero at the end.
    void customGenresAreAddedByTheCoresRule() {
        auto form = settingsSheet();
        const QStringList before = form->genres();
        QTest::keyClicks(form->customField(), "  Cozy Mystery ");
        form->addButton()->click();
        QCOMPARE(form->genres(), before + QStringList{"Cozy Mystery"});
        QCOMPARE(form->customField()->text(), QString());
        QCOMPARE(form->genreOptions().last(), QStringLiteral("Cozy Mystery"));
        QVERIFY(form->genreBox("Cozy Mystery")->isChecked());

        // Already selected, or blank: the list stays, the field is cleared all the same.
        for (const QString& again : {QStringLiteral("cozy mystery"), QStringLiteral("   ")}) {
            QTest::keyClicks(form->customField(), again);
            form->addButton()->click();
            QCOMPARE(form->genres(), before + QStringList{"Cozy Mystery"});
            QCOMPARE(form->customField()->text(), QString());
        }

        // Unchecking takes the custom genre out again, box included, so genreBox finds nothing and
        // the list equals the one from the start.
        form->genreBox("Cozy Mystery")->click();
        QCOMPARE(form->genres(), before);
        QVERIFY(!form->genreBox("Cozy Mystery"));
        QCOMPARE(model_->saves, 0);
    }

    void unreadableSettingsLeaveTheFormDisabled() {
        auto form = sheet(LibraryModel::BookForm::settings("no-such-book"));
        QVERIFY(model_->alert.has_value());
        QVERIFY(!model_->alert->isEmpty());
        QVERIFY(!form->ready());
        QVERIFY(!form->confirmButton()->isEnabled());
        QCOMPARE(form->titleField()->text(), QString());
        // Not among the books: nothing to delete.
        QVERIFY(!form->deleteButton()->isVisibleTo(form.get()));
        // Return must respect the disabled state too; otherwise the blank fields would be sent as
        // settings.
        QTest::keyClick(form.get(), Qt::Key_Return);
        QCOMPARE(model_->saves, 0);
        QVERIFY(form->isVisible());
    }

    void aFailedSaveKeepsTheSheetOpen() {
        auto form = settingsSheet();
        // The book goes after the form was filled, so the sheet is ready and its button enabled,
        // and the failure comes only from the save itself.
        library_->libraryDeleteProject(book_);
        type(form->titleField(), "Gone");
        form->confirmButton()->click();
        QCOMPARE(model_->saves, 1);
        QVERIFY(model_->alert.has_value());
        QVERIFY(form->isVisible());
        // The typed title survives the failure, so the user can try again without entering it
        // anew.
        QCOMPARE(form->titleField()->text(), QStringLiteral("Gone"));
    }

    // Blank characters count only when deciding whether there is a title. "  Salt Roads " is
    // handed on with its spaces, so any trimming is left to whoever receives it.
    void newBookNeedsATitleAndKeepsItAsTyped() {
        auto form = sheet(LibraryModel::BookForm::newBook());
        QVERIFY(form->ready());
        // A new book has no description or target field at all; both accessors return null, so
        // callers must check before using them.
        QVERIFY(!form->descriptionField());
        QVERIFY(!form->targetField());
        QCOMPARE(form->languagePicker()->itemText(0), QStringLiteral("I'll decide later"));
        QCOMPARE(form->languagePicker()->currentData().toString(), form->language());
        QVERIFY(!form->confirmButton()->isEnabled());
        type(form->titleField(), " \t  ");
        QVERIFY(!form->confirmButton()->isEnabled());
        // Return in the title field must not get past the disabled button.
        QTest::keyClick(form->titleField(), Qt::Key_Return);
        QVERIFY(model_->created.empty());

        type(form->titleField(), "  Salt Roads ");
        const int spanish = form->languagePicker()->findData("es");
        form->languagePicker()->setCurrentIndex(spanish);
        emit form->languagePicker()->activated(spanish);
        QTest::keyClick(form->titleField(), Qt::Key_Return);
        QCOMPARE(model_->created.size(), size_t(1));
        QCOMPARE(model_->created.front().first, std::string("  Salt Roads "));
        QCOMPARE(model_->created.front().second, std::string("es"));
        QCOMPARE(form->result(), int(QDialog::Accepted));
        // The book from init() plus the one just created.
        QCOMPARE(library_->libraryProjects().size(), size_t(2));
    }

    // The alert is set before the click, and createBook gives no result of its own. The recorded
    // entry shows that the step was taken, so the alert alone is what keeps the sheet open.
    void newBookStaysOpenWhenTheModelAlerts() {
        auto form = sheet(LibraryModel::BookForm::newBook());
        model_->alert = QStringLiteral("The library is read-only.");
        type(form->titleField(), "Salt Roads");
        form->confirmButton()->click();
        QCOMPARE(model_->created.size(), size_t(1));
        QVERIFY(form->isVisible());
    }

    // Both ways out must finish the dialog once, as rejected. A changed title is in the field each
    // time, so a save by mistake would show in the count and in the stored title.
    void cancelAndEscapeWriteNothing() {
        for (bool escape : {false, true}) {
            auto form = settingsSheet();
            type(form->titleField(), "Not This");
            QSignalSpy finished(form.get(), &QDialog::finished);
            if (escape)
                QTest::keyClick(form.get(), Qt::Key_Escape);
            else
                form->cancelButton()->click();
            QCOMPARE(finished.count(), 1);
            QCOMPARE(form->result(), int(QDialog::Rejected));
        }
        QCOMPARE(model_->saves, 0);
        QCOMPARE(library_->bookSettings(book_).settings.title, std::string("The Long Field"));
    }

    // The sheet hides during the click, but the model is asked only later, from the event loop.
    // Hence the list is still empty right after the click, and QTRY_COMPARE then runs the loop
    // until the request arrives.
    void deleteAndImportCloseFirstThenAskTheModel() {
        auto settings = settingsSheet();
        settings->deleteButton()->click();
        QVERIFY(!settings->isVisible());
        QVERIFY(model_->deleteAsked.empty());
        QTRY_COMPARE(model_->deleteAsked.size(), size_t(1));
        QCOMPARE(model_->deleteAsked.front().id, book_);

        auto fresh = sheet(LibraryModel::BookForm::newBook());
        fresh->importButton()->click();
        QVERIFY(!fresh->isVisible());
        QTRY_COMPARE(model_->importerShown, 1);
        // Still one book: the sheet only asked for the deletion and did not carry it out.
        QCOMPARE(library_->libraryProjects().size(), size_t(1));
    }
};

QTEST_MAIN(BookFormSheetTest)
#include "book_form_sheet_test.moc"
