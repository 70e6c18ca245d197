/*
 * Passes the AI settings flag and its change signal to store.
 */
#include "library/LibraryModel.h"

void LibraryModel::setShowAISettings(bool value) {
    store(showAISettings_, value, &LibraryModel::showAISettingsChanged);
}
