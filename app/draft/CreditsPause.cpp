/*
 * Keeps one yes-or-no answer and tells listeners when it flips. compute derives it afresh from the
 * writing configuration, the proofreading settings and the account, and update runs it whenever
 * one of them signals a change.
 */
#include "draft/CreditsPause.h"

#include <algorithm>

#include "library/AccountWorkspace.h"
#include "library/LibraryModel.h"
#include "writing_ai_service/WritingConnection.h"

CreditsPause::CreditsPause(LibraryModel& model, QObject* parent) : QObject(parent), model_(model) {
    connect(&model_.writingAI(), &WritingConnection::configurationChanged, this, &CreditsPause::update);
    connect(&model_, &LibraryModel::proofSettingsChanged, this, &CreditsPause::update);
    if (AccountWorkspace* account = model_.accountWorkspace())
        connect(account, &AccountWorkspace::changed, this, &CreditsPause::update);
    paused_ = compute();
}

bool CreditsPause::compute() const {
    const WritingConfiguration config = model_.writingAI().configuration();
    if (config.service != ModelService::quenbar || !config.isReady()) return false;
    const auto& settings = model_.proofSettings();
    // Missing proofreading settings count as no checks at all.
    const auto& checks = settings ? settings->checks : std::vector<quenbar::ProofreadCheck>{};
    const bool aiChecks = settings && settings->enabled &&
                          (std::find(checks.begin(), checks.end(), quenbar::ProofreadCheck::showDontTell) != checks.end() ||
                           std::find(checks.begin(), checks.end(), quenbar::ProofreadCheck::cliche) != checks.end());
    // One AI feature in use is enough: with autocomplete off but the cliche check on, the account
    // is still consulted.
    if (!config.autocomplete && !aiChecks) return false;
    const AccountWorkspace* account = model_.accountWorkspace();
    return account && account->cloud() == &model_ && account->creditsExhausted();
}

void CreditsPause::update() {
    const bool paused = compute();
    if (paused == paused_) return;
    // Stored before the signal, because slots read aiPaused() while it is being delivered.
    paused_ = paused;
    emit changed();
}
