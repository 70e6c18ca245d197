#pragma once
// The sheet in which the writer turns writing AI on, chooses the service and its model,
// keeps a cloud key in the secret service and consents to sending manuscript text. Every
// change goes straight to the connection; the sheet keeps only the typed key, the listed
// models and its message line.

#include <QStringList>

#include "controls/Sheet.h"
#include "writing_ai_service/WritingConnection.h"

class LibraryModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;
class StyledButton;

class WritingAISettings : public Sheet {
    Q_OBJECT
public:
    explicit WritingAISettings(WritingConnection& connection, QWidget* parent = nullptr);

    // Adds the "Voice Library…" button, which opens the voice library of this model's library.
    void offerVoiceLibrary(LibraryModel& model);

    QString message() const { return message_; }
    QStringList models() const { return models_; }
    QStringList embeddingModels() const { return embeddingModels_; }

protected:
    // Return closes the sheet, as its "Done" button would, once a field has taken its value.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void write(const WritingConfiguration& next);
    void chooseService(int index);
    void buildBlock();
    void buildCreditBlock(QVBoxLayout* block, const WritingConfiguration& c);
    // Which of the credit block's three forms the account calls for, with its balance.
    QString creditState() const;
    void buildLocalBlock(QVBoxLayout* block, const WritingConfiguration& c);
    void buildCloudBlock(QVBoxLayout* block, const WritingConfiguration& c);
    void sync();
    void setMessage(const QString& text);
    void listModels();
    void listEmbeddingModels(int run);
    void restyle();

    WritingConnection& connection_;
    QString apiKey_;
    QStringList models_;
    QStringList embeddingModels_;
    QString message_;
    int reload_ = 0;
    QString listingIdentity_;
    int listingRun_ = 0;
    ModelService blockService_ = ModelService::ollama;
    QString blockCredits_;

    QCheckBox* enabled_ = nullptr;
    QComboBox* provider_ = nullptr;
    QWidget* block_ = nullptr;
    QVBoxLayout* blockHost_ = nullptr;
    QWidget* modelRow_ = nullptr;
    QLineEdit* model_ = nullptr;
    QCheckBox* backgroundChecks_ = nullptr;
    QCheckBox* autocomplete_ = nullptr;
    QCheckBox* automatic_ = nullptr;
    QWidget* delayRow_ = nullptr;
    QComboBox* delay_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* messageLine_ = nullptr;
    QList<QLabel*> captions_;

    // Widgets of the local and cloud blocks, recreated with the block.
    QLineEdit* port_ = nullptr;
    QComboBox* installed_ = nullptr;
    QComboBox* embedding_ = nullptr;
    QLineEdit* key_ = nullptr;
    StyledButton* saveKey_ = nullptr;
    QCheckBox* consent_ = nullptr;
    QCheckBox* creditConsent_ = nullptr;
};
