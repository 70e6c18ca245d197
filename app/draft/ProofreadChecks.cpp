/*
 * Gives the proofreading switches one cached list of checks and the steps for editing settings. An
 * edit works on a copy, which takes effect only once passed to save.
 */
#include "draft/ProofreadChecks.h"

#include <algorithm>

#include <quenbar/bindings.h>

#include "library/LibraryModel.h"

namespace proofread_checks {

const std::vector<quenbar::ProofreadCheckInfo>& all() {
    static const std::vector<quenbar::ProofreadCheckInfo> checks = quenbar::bindings::proofreadChecks();
    return checks;
}

quenbar::ProofreadSettings withCheck(quenbar::ProofreadSettings settings, quenbar::ProofreadCheck check, bool on) {
    // Removing first means that turning on a check already present still leaves a single entry.
    std::erase(settings.checks, check);
    if (on) settings.checks.push_back(check);
    return settings;
}

bool contains(const quenbar::ProofreadSettings& settings, quenbar::ProofreadCheck check) {
    return std::find(settings.checks.begin(), settings.checks.end(), check) != settings.checks.end();
}

void save(LibraryModel& model, const quenbar::ProofreadSettings& settings) {
    model.runAlerting([&] { model.saveProofSettings(settings); });
}

}  // namespace proofread_checks
