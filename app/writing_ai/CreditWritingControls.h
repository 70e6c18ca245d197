#pragma once
// The credit model chooser of a writer action paid with account credits: it fetches the
// account's prices each time it is shown, then offers the priced models with the price
// of the chosen one per run, the service's own choice when it has no price list, or
// "Couldn’t load credit prices." with Retry.

#include <QString>
#include <QWidget>

#include "writing_ai_service/CreditWritingOptions.h"
#include "writing_ai_service/ModelError.h"

class QComboBox;
class QLabel;
class QStackedWidget;
class Spinner;
class StyledButton;
class WritingConnection;

class CreditWritingControls : public QWidget {
    Q_OBJECT
public:
    CreditWritingControls(WritingConnection& ai, QString feature, QWidget* parent = nullptr);

    const CreditWritingOptions& options() const { return options_; }
    void setOptions(const CreditWritingOptions& options);
    // While the host's request runs the picker keeps its choice but cannot change it.
    void setRunning(bool running);
    // The model a credit request runs now: the stored choice, else the automatic one.
    std::optional<CreditWritingModel> selectedModel() const;
    // A credit request refused as out of date sends the controls back to the prices.
    void requestFailed(const WritingFailure& failure);

    // "1 credit per run", else the count of credits per run.
    static QString priceText(int credits);

signals:
    void optionsChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void load();
    void refresh();

    WritingConnection& ai_;
    QString feature_;
    CreditWritingOptions options_;
    bool running_ = false;
    // Raised whenever a load's answer stops mattering.
    int load_ = 0;
    QStackedWidget* pages_;
    QLabel* automaticPrice_;
    QComboBox* picker_;
    QLabel* price_;
    StyledButton* retry_;
};
