#pragma once
// What the proofreading switches share: the core's check list, read once, and the
// settings one switch makes of the current ones.

#include <vector>

#include <quenbar/records.h>

class LibraryModel;

namespace proofread_checks {

const std::vector<quenbar::ProofreadCheckInfo>& all();

// The check removed wherever it stands and, when turned on, put back at the end.
quenbar::ProofreadSettings withCheck(quenbar::ProofreadSettings settings, quenbar::ProofreadCheck check, bool on);
bool contains(const quenbar::ProofreadSettings& settings, quenbar::ProofreadCheck check);

// Stores new settings through the library; a failure becomes the alert.
void save(LibraryModel& model, const quenbar::ProofreadSettings& settings);

}  // namespace proofread_checks
