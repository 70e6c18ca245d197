#pragma once
// An alert presenter for window tests: records every alert and answers with a
// scripted button and field text.

#include <vector>

#include "controls/AlertPresenter.h"

class RecordingPresenter : public AlertPresenter {
public:
    std::vector<Alert> alerts;
    AlertAnswer next{0, {}};
    AlertAnswer run(const Alert& alert) override {
        alerts.push_back(alert);
        return next;
    }
};
