// The voice library sheet over a real library and sealed profiles: only the selected
// book's characters are offered, samples are refused when blank, too long or too many,
// a character's voice is saved under its story-bible name, deriving needs a ready
// model, and a confirmed delete leaves an empty profile.

#include <QCheckBox>
#include <QComboBox>
#include <QtTest>

#include <quenbar/bindings.h>

#include "controls/ButtonStyles.h"
#include "controls/Sheet.h"
#include "library/LibraryModel.h"
#include "platform/SecretStore.h"
#include "support/themed_test.h"
#include "theme/Icons.h"
#include "writing_ai/VoiceLibrarySheet.h"
#include "writing_ai_service/Voices.h"
#include "writing_ai_service/WritingConnection.h"

// Each test opens a sheet over a new library with two books and a new voice store, and drives it
// as a writer would: choose a target, add samples, save or delete. A character's profile is filed
// under the book id and the character id joined by a slash, and the narrator's under "narrator".
// Loading and saving finish later through callbacks, so the checks after them poll. What was saved
// is read back from the store, not from the sheet.
class VoiceLibrarySheetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    std::unique_ptr<LibraryModel> model_;
    std::unique_ptr<Voices> voices_;
    std::string book_;
    std::string character_;

    // Turns the callback into a return value by running the event loop for up to 10 seconds. A
    // failure and a timeout both come back as an empty map, the same as a store with no profiles.
    Voices::Profiles stored() {
        std::optional<Voices::Outcome<Voices::Profiles>> result;
        voices_->profiles([&](const auto& r) { result = r; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 10'000)) return {};
        const auto* profiles = std::get_if<Voices::Profiles>(&*result);
        return profiles ? *profiles : Voices::Profiles{};
    }
    static StyledButton* button(const VoiceLibrarySheet& sheet, const char* name) {
        return sheet.findChild<StyledButton*>(QString::fromLatin1(name));
    }

private slots:
    void initTestCase() { QVERIFY(icons::loadFont()); }

    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        model_ = std::make_unique<LibraryModel>(fixture_->dir.filePath("library.sqlite").toStdString(),
                                                fixture_->prefs, std::nullopt, nullptr, nullptr);
        // The secrets stay in memory, so a run leaves nothing in the system's key store.
        voices_ = std::make_unique<Voices>(fixture_->prefs, QStringLiteral("/libraries/test.sqlite"),
                                           std::shared_ptr<SecretStore>(SecretStore::inMemory()));
        auto& library = *model_->library();
        // The second book wins: both ids are overwritten on each pass and end up as Harbour's. The
        // first book's character and each book's location are there to be left out of the sheet's
        // list.
        for (const char* title : {"Other", "Harbour"}) {
            book_ = library.libraryCreateProject(title).id;
            auto person = library.bibleCreateEntry(book_, quenbar::EntryType::character);
            character_ = library.bibleRenameEntry(person.id, std::string("Mara of ") + title).id;
            auto place = library.bibleCreateEntry(book_, quenbar::EntryType::location);
            library.bibleRenameEntry(place.id, "The quay");
        }
        // The books were made directly in the library, so the model has to reload its list before
        // one of them can be selected.
        model_->reloadBooks();
        model_->selectBook(book_);
    }

    // The voice store and the model were both built on the fixture's preferences, so the fixture
    // goes last.
    void cleanup() {
        voices_.reset();
        model_.reset();
        fixture_.reset();
    }

    void onlyTheBooksCharactersAndSamplesWithinTheLimits() {
        VoiceLibrarySheet sheet(*model_, *voices_, model_->writingAI());
        sheet.show();
        const QString key = QString::fromStdString(book_ + "/" + character_);
        // One person remains out of two characters and two locations; the picker below counts 2
        // because the narrator comes first.
        QCOMPARE(sheet.people().size(), std::size_t(1));
        QCOMPARE(sheet.people().at(key), QStringLiteral("Mara of Harbour"));
        auto* picker = sheet.findChild<QComboBox*>(QStringLiteral("voice"));
        QVERIFY(picker);
        QCOMPARE(picker->count(), 2);
        QCOMPARE(picker->itemText(0), QStringLiteral("Narrator"));

        StyledButton* add = button(sheet, "add-sample");
        QVERIFY(add);
        sheet.setSample(QStringLiteral("  \n "));
        QVERIFY(!add->isEnabled());
        sheet.setSample(QString(5001, u'x'));
        QVERIFY(!add->isEnabled());
        // The button is checked before each of the twenty samples, so the twentieth is still
        // accepted. The next one is refused for the number alone, since "one more" is a valid
        // sample. Each sample is padded, and "  Sample 0 \n" must be kept as "Sample 0".
        for (int i = 0; i < 20; ++i) {
            sheet.setSample(QStringLiteral("  Sample %1 \n").arg(i));
            QVERIFY(add->isEnabled());
            sheet.addSample();
        }
        QCOMPARE(sheet.profile().samples.size(), 20);
        QCOMPARE(sheet.profile().samples.front(), QStringLiteral("Sample 0"));
        sheet.setSample(QStringLiteral("one more"));
        QVERIFY(!add->isEnabled());
        // Writing AI is off: nothing can be derived, however many samples there are.
        QVERIFY(!button(sheet, "derive")->isEnabled());
    }

    void aCharactersVoiceIsSavedUnderItsNameAndDeleted() {
        VoiceLibrarySheet sheet(*model_, *voices_, model_->writingAI());
        sheet.show();
        const QString key = QString::fromStdString(book_ + "/" + character_);
        sheet.setTarget(key);
        sheet.setSample(QStringLiteral("The tide came in like a held breath."));
        sheet.addSample();
        sheet.setDescription(QStringLiteral("Short, salt-dry sentences."));
        sheet.saveVoice();
        QTRY_COMPARE(sheet.status(), QStringLiteral("Voice saved."));
        const auto profiles = stored();
        QVERIFY(profiles.count(key));
        // Nothing here typed a name: the sheet takes it from the story bible entry behind the key.
        QCOMPARE(profiles.at(key).name, QStringLiteral("Mara of Harbour"));
        QCOMPARE(profiles.at(key).samples, QStringList{"The tide came in like a held breath."});

        // Another target drops what was typed; coming back reads the stored profile.
        sheet.setTarget(QStringLiteral("narrator"));
        // The narrator has no stored profile, so a sample left over from the character would show
        // up here.
        QVERIFY(sheet.profile().samples.isEmpty());
        QVERIFY(sheet.status().isEmpty());
        sheet.setTarget(key);
        // The stored profile arrives after setTarget returns, so this polls instead of comparing
        // once.
        QTRY_COMPARE(sheet.profile().description, QStringLiteral("Short, salt-dry sentences."));

        // Asking opens the question and deletes nothing; confirmDelete does the work.
        sheet.askDelete();
        bool asked = false;
        // The object name alone would also match a hidden confirmation, so the box must be visible
        // and carry the right title.
        for (auto* box : sheet.findChildren<Sheet*>(QStringLiteral("confirm-delete")))
            asked = asked || (box->isVisible() && box->windowTitle() == QStringLiteral("Delete this voice and its samples?"));
        QVERIFY(asked);
        sheet.confirmDelete();
        QTRY_VERIFY(sheet.profile().samples.isEmpty());
        QVERIFY(sheet.status().isEmpty());
        // The key itself must be gone from the store; an empty profile saved under it would fail
        // here.
        QVERIFY(!stored().count(key));
    }
};

QTEST_MAIN(VoiceLibrarySheetTest)
#include "voice_library_sheet_test.moc"
