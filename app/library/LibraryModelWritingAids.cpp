// The writing settings the model mirrors from the library for the editor, and the
// stuck-writer nudge that offers starters after a quiet spell of writing.

#include "library/LibraryModel.h"

void LibraryModel::reloadWritingSettings() {
    // Each setting falls back silently, as it is without a library.
    bool typewriter = false;
    std::optional<quenbar::ProofreadSettings> proof;
    std::optional<quenbar::EditorSettings> input;
    bool smart = true;
    if (const auto library = library_) {
        try {
            typewriter = library->progressTypewriter();
        } catch (const std::exception&) {
        }
        try {
            proof = library->proofreadSettings();
        } catch (const std::exception&) {
        }
        try {
            input = library->grammarSettings();
        } catch (const std::exception&) {
        }
        try {
            smart = library->prefsPage().smartTypography;
        } catch (const std::exception&) {
        }
    }
    setTypewriter(typewriter);
    setProofSettings(std::move(proof));
    setInputSettings(std::move(input));
    setSmartTypography(smart);
}

void LibraryModel::checkStuckNudge(int64_t nowMs, bool active) {
    if (showStuckNudge_ || focusMode_) return;
    const auto screen = currentScreen();
    if (!screen || screen->mode != "write") return;
    // Nothing typed since the chapter opened or since the last nudge.
    if (!lastInputMs_) return;
    if (nowMs < *lastInputMs_ ||
        static_cast<uint64_t>(nowMs) - static_cast<uint64_t>(*lastInputMs_) < quenbar::bindings::stuckNudgeQuietMs())
        return;
    if (!library_) return;
    quenbar::StuckNudgeSettings settings;
    try {
        settings = library_->stuckState();
    } catch (const std::exception&) {
        return;
    }
    if (!quenbar::bindings::stuckNudgeDue(nowMs, settings, true, active)) return;
    // Once a pause: the next nudge waits for the writer to type again.
    lastInputMs_.reset();
    setShowStuckNudge(true);
}

void LibraryModel::dismissStuckNudge(bool forGood) {
    if (const auto library = library_) {
        // The core decides how long a snooze lasts; a failure leaves the nudge shown.
        if (forGood)
            library->stuckSetOff(true);
        else
            library->stuckSnooze(currentTimeMs());
    }
    setShowStuckNudge(false);
}

void LibraryModel::setSmartTypography(bool value) {
    store(smartTypography_, value, &LibraryModel::smartTypographyChanged);
}
void LibraryModel::setInputSettings(std::optional<quenbar::EditorSettings> value) {
    store(inputSettings_, std::move(value), &LibraryModel::inputSettingsChanged);
}
void LibraryModel::setTypewriter(bool value) { store(typewriter_, value, &LibraryModel::typewriterChanged); }
void LibraryModel::setShowStuckNudge(bool value) {
    store(showStuckNudge_, value, &LibraryModel::showStuckNudgeChanged);
}
