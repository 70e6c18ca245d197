// Voice profiles: sealed in the preferences under a per-library key, their limits, the
// failures that leave the sealed value alone, and the blocks they add to a prompt.

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "platform/SecretStore.h"
#include "writing_ai_service/Voices.h"
#include "writing_fixture.h"

namespace {

// Turns a callback API into a plain return value: start is handed a callback that copies the
// answer into a local, and waitFor holds the test until the local is filled. The callback refers
// to that local, so it must not run after this function has returned, and the last line needs an
// answer to have arrived. Callers name T themselves, because it cannot be deduced from a lambda.
template <class T>
T wait(const std::function<void(std::function<void(const T&)>)>& start) {
    std::optional<T> result;
    start([&](const T& r) { result = r; });
    WritingFixture::waitFor([&] { return result.has_value(); });
    return *result;
}

// One set of preferences and one secret store, shared by every Voices that make builds, so a
// second instance sees what the first left behind, as after a restart. The order of the members
// matters: voices is built from prefs and secrets and has to be declared after them.
struct VoicesFixture {
    QTemporaryDir dir;
    QSettings prefs{dir.filePath("prefs.ini"), QSettings::IniFormat};
    std::shared_ptr<SecretStore> secrets = SecretStore::inMemory();
    std::unique_ptr<Voices> voices = make("/libraries/one.sqlite");

    std::unique_ptr<Voices> make(const QString& scope) { return std::make_unique<Voices>(prefs, scope, secrets); }

    // Gives nullopt when the save succeeded and the message to show when it failed. An empty p
    // removes the profile at target.
    static std::optional<QString> save(Voices& v, const std::optional<VoiceProfile>& p, const QString& target) {
        return wait<std::optional<QString>>([&](auto done) { v.save(p, target, done); });
    }
    static Voices::Outcome<Voices::Profiles> profiles(Voices& v) {
        return wait<Voices::Outcome<Voices::Profiles>>([&](auto done) { v.profiles(done); });
    }
    // Reads the key from the store directly, past Voices, so a test can tell whether one exists.
    // An outcome other than done counts as no key.
    std::optional<QString> secret(const QString& account) {
        auto r = wait<SecretStore::Result>([&](auto done) { secrets->read(Voices::keyService, account, done); });
        return r.outcome == SecretStore::Result::Outcome::done ? std::optional(r.value) : std::nullopt;
    }
};

// The system text is one bare word, so a comparison shows exactly what the profiles appended to
// it.
quenbar::WritingPrompt prompt() { return {"SYSTEM", "passage", 300, 0.7, false}; }

}  // namespace

class VoicesTest : public QObject {
    Q_OBJECT
private slots:
    void blocksAreAddedAsTheProfilesSay();
    void aSealedValueThatWasChangedIsNotOpened();
    void aMissingKeyIsNeverReplaced();
    void twoLibrariesKeepTwoKeys();
    void limitsCountCharacters();
};

void VoicesTest::blocksAreAddedAsTheProfilesSay() {
    VoicesFixture f;
    // Returns the system text alone. An error outcome makes std::get throw, so a failure cannot
    // pass for an unchanged prompt.
    const auto block = [&](const QString& book, const QString& text) {
        auto r = wait<Voices::Outcome<quenbar::WritingPrompt>>([&](auto done) { f.voices->promptBlock(prompt(), book, text, done); });
        return QString::fromStdString(std::get<quenbar::WritingPrompt>(r).system);
    };
    // With no profiles saved the prompt comes back as it was, and asking for it has not created a
    // key.
    QCOMPARE(block("b1", "Ada speaks"), QString("SYSTEM"));
    QVERIFY(!f.secret(f.voices->storageKey()));

    // Five samples are saved, the second 500 characters long. The block expected below holds the
    // first three and cuts the long one to 450.
    const QString longSample = QString("s").repeated(500);
    QCOMPARE(f.save(*f.voices, VoiceProfile{"", {"one", longSample, "three", "four", "five"}, "Clipped and wry.", false}, "narrator"),
             std::nullopt);
    // Two profiles share the name Ada and b1/e2 is saved first. The expected block is the one from
    // b1/e1, so the order of the keys decides and not the order of saving.
    QCOMPARE(f.save(*f.voices, VoiceProfile{"Ada", {"Ada line"}, "Ada is terse.", false}, "b1/e2"), std::nullopt);
    QCOMPARE(f.save(*f.voices, VoiceProfile{"Ada", {"Other"}, "Earlier key wins.", false}, "b1/e1"), std::nullopt);
    // Bo is paused and Cy belongs to book b2. The passage tested below names both, and neither may
    // add a block for b1.
    QCOMPARE(f.save(*f.voices, VoiceProfile{"Bo", {"x"}, "Bo is paused.", true}, "b1/e3"), std::nullopt);
    QCOMPARE(f.save(*f.voices, VoiceProfile{"Cy", {"x"}, "Other book.", false}, "b2/e4"), std::nullopt);

    const QString narrator =
        "\n\nUSER VOICE PROFILE\nClipped and wry.\n\nFor reference, here are examples of the user's own writing:\n"
        "--- Example 1 ---\none\n--- Example 2 ---\n" + QString("s").repeated(450) + "\n--- Example 3 ---\nthree\n\n"
        "Match this voice — sentence rhythm, vocabulary register, sensory choices, dialogue style. Do not exceed the user's "
        "typical paragraph length. Do not introduce a writerly tone the user doesn't use.";
    const QString ada =
        "\nCharacter: Ada\n\nWHEN GENERATING DIALOGUE FOR THIS CHARACTER\nEarlier key wins.\n\nFor reference, here are examples "
        "of this character's dialogue:\n--- Example 1 ---\nOther\n\nIf the next generated content is dialogue spoken by this "
        "character, match this voice. Outside of dialogue (e.g. narrative beats), default back to the user's narrator voice.";
    // ADA finds the profile named Ada, so case is ignored. The narrator's block comes before the
    // character's.
    QCOMPARE(block("b1", "then ADA and Bo and Cy spoke"), "SYSTEM" + narrator + ada);
    QCOMPARE(block("b1", "nobody named"), "SYSTEM" + narrator);
    // Without a book no character can be looked up, so Ada's name adds nothing and the narrator's
    // block stands alone.
    QCOMPARE(block("", "Ada"), "SYSTEM" + narrator);

    // Pausing the narrator takes away that block only; Ada's still follows the system text.
    QCOMPARE(f.save(*f.voices, VoiceProfile{"", {"one"}, "Clipped and wry.", true}, "narrator"), std::nullopt);
    QCOMPARE(block("b1", "Ada"), "SYSTEM" + ada);
    auto kept = wait<Voices::Outcome<quenbar::WritingPrompt>>([&](auto done) { f.voices->promptBlock(prompt(), "b1", "Ada", done); });
    const auto& p = std::get<quenbar::WritingPrompt>(kept);
    QCOMPARE(p.passage, std::string("passage"));
    QCOMPARE(p.maxTokens, 300u);

    // Removing every profile removes the stored value; the key stays.
    for (const QString target : {"narrator", "b1/e1", "b1/e2", "b1/e3", "b2/e4"}) QCOMPARE(f.save(*f.voices, std::nullopt, target), std::nullopt);
    QVERIFY(!f.prefs.contains(f.voices->storageKey()));
    QVERIFY(f.secret(f.voices->storageKey()));
    QVERIFY(std::get<Voices::Profiles>(f.profiles(*f.voices)).empty());
}

void VoicesTest::aSealedValueThatWasChangedIsNotOpened() {
    VoicesFixture f;
    QCOMPARE(f.save(*f.voices, VoiceProfile{"", {"sample"}, "Plain.", false}, "narrator"), std::nullopt);
    const QString key = f.voices->storageKey();
    QVERIFY(key.startsWith("quenbar.voices."));
    // The prefix is 15 characters long and 24 more follow, 39 in all.
    QCOMPARE(key.size(), 15 + 24);
    QByteArray sealed = f.prefs.value(key).toByteArray();
    QVERIFY(!sealed.contains("Plain."));
    // Flips one bit and keeps the length, so it is the altered content that has to be noticed.
    sealed[20] = char(sealed[20] ^ 0x01);
    f.prefs.setValue(key, sealed);

    // A new instance holds nothing from the save above and has to open the stored bytes.
    auto fresh = f.make("/libraries/one.sqlite");
    const auto read = f.profiles(*fresh);
    QCOMPARE(std::get<QString>(read), QString("The saved voice samples could not be opened."));
    // A save is refused as well, with the same message: writing the new profile would replace a
    // value that could not be read. The comparison after it shows the bytes untouched.
    QCOMPARE(f.save(*fresh, VoiceProfile{"", {"new"}, "New.", false}, "narrator"),
             std::optional<QString>("The saved voice samples could not be opened."));
    QCOMPARE(f.prefs.value(key).toByteArray(), sealed);
}

void VoicesTest::aMissingKeyIsNeverReplaced() {
    VoicesFixture f;
    QCOMPARE(f.save(*f.voices, VoiceProfile{"", {"sample"}, "Plain.", false}, "narrator"), std::nullopt);
    const QString key = f.voices->storageKey();
    const QByteArray sealed = f.prefs.value(key).toByteArray();
    // Takes away the key but leaves the sealed value in the preferences.
    wait<SecretStore::Result>([&](auto done) { f.secrets->remove(Voices::keyService, key, done); });

    auto fresh = f.make("/libraries/one.sqlite");
    const QString missing = "The encryption key for your saved voice samples is unavailable in Keychain.";
    QCOMPARE(std::get<QString>(f.profiles(*fresh)), missing);
    // Saving must not make a new key here, since the old value could not be opened with it. The
    // last check confirms that the store is still without one.
    QCOMPARE(f.save(*fresh, VoiceProfile{"", {"x"}, "X.", false}, "narrator"), std::optional(missing));
    QCOMPARE(f.prefs.value(key).toByteArray(), sealed);
    QVERIFY(!f.secret(key));
}

void VoicesTest::twoLibrariesKeepTwoKeys() {
    VoicesFixture f;
    auto other = f.make("/libraries/two.sqlite");
    QVERIFY(other->storageKey() != f.voices->storageKey());
    QCOMPARE(f.save(*f.voices, VoiceProfile{"", {"a"}, "One.", false}, "narrator"), std::nullopt);
    QCOMPARE(f.save(*other, VoiceProfile{"", {"b"}, "Two.", false}, "narrator"), std::nullopt);
    const auto first = f.secret(f.voices->storageKey());
    const auto second = f.secret(other->storageKey());
    QVERIFY(first && second && *first != *second);
    // The store keeps the key as Base64 text, which decodes to 32 bytes.
    QCOMPARE(QByteArray::fromBase64(first->toLatin1()).size(), 32);
    QCOMPARE(std::get<Voices::Profiles>(f.profiles(*other)).at("narrator").description, QString("Two."));
    // Library one is opened afresh after library two was saved, and still finds its own profile.
    QCOMPARE(std::get<Voices::Profiles>(f.profiles(*f.make("/libraries/one.sqlite"))).at("narrator").description, QString("One."));
}

void VoicesTest::limitsCountCharacters() {
    VoicesFixture f;
    const QString limits = "Keep up to 20 samples of at most 5,000 characters and a profile of at most 2,000 characters.";
    const QString accented = QString::fromUtf8("e\xCC\x81");  // two code points, one character
    // The first case sits on every limit at once: 20 samples of 5,000 characters, each 10,000
    // UTF-16 units long, and a profile of 2,000. The others break one rule each: 21 samples, an
    // empty sample, 5,001 characters, 2,001 characters.
    const struct {
        VoiceProfile profile;
        bool accepted;
    } cases[] = {
        {{"", QStringList(20, accented.repeated(5000)), accented.repeated(2000), false}, true},
        {{"", QStringList(21, "x"), "", false}, false},
        {{"", {"x", ""}, "", false}, false},
        {{"", {QString("x").repeated(5001)}, "", false}, false},
        {{"", {"x"}, QString("d").repeated(2001), false}, false},
    };
    for (const auto& c : cases)
        QCOMPARE(f.save(*f.voices, c.profile, "narrator"), c.accepted ? std::nullopt : std::optional(limits));
    // The accepted case ran first and the four refused ones after it, so finding 20 samples shows
    // that a refused save leaves the earlier profile in place.
    QCOMPARE(std::get<Voices::Profiles>(f.profiles(*f.voices)).at("narrator").samples.size(), 20);
}

QTEST_MAIN(VoicesTest)
#include "voices_test.moc"
