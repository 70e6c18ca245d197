// The library's proofreading settings as the model mirrors them.

#include "library/LibraryModel.h"

void LibraryModel::setProofSettings(std::optional<quenbar::ProofreadSettings> value) {
    store(proofSettings_, std::move(value), &LibraryModel::proofSettingsChanged);
}

void LibraryModel::saveProofSettings(const quenbar::ProofreadSettings& settings) {
    if (const auto library = library_) library->proofreadSettingsSave(settings);
    setProofSettings(settings);
}
