#pragma once
// The voice library: the narrator's voice and those of the selected book's characters,
// each with writing samples, a description the model can derive from them and a pause
// switch. Edits change only the sheet's copy until "Save voice" or "Delete".

#include <QPointer>
#include <QString>
#include <QUuid>
#include <map>
#include <memory>

#include "controls/Sheet.h"
#include "writing_ai_service/VoiceProfile.h"

class LibraryModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;
class Sheet;
class StyledButton;
class Voices;
class WritingConnection;

class VoiceLibrarySheet : public Sheet {
    Q_OBJECT
public:
    VoiceLibrarySheet(LibraryModel& model, Voices& voices, WritingConnection& connection, QWidget* parent = nullptr);
    ~VoiceLibrarySheet() override;

    const QString& target() const { return target_; }
    void setTarget(const QString& target);
    // Character target key (book id "/" entry id) to display name.
    const std::map<QString, QString>& people() const { return people_; }
    const VoiceProfile& profile() const { return profile_; }
    const QString& status() const { return status_; }
    bool deriving() const { return task_ != 0; }

    void setSample(const QString& text);
    void setDescription(const QString& text);
    void addSample();
    void removeSample(int index);
    void saveVoice();
    void askDelete();
    void confirmDelete();
    void derive();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void loadPeople();
    void reloadProfile();
    void cancelDerive();
    void refresh();
    void rebuildSamples();
    void setStatus(const QString& text);
    void restyle();

    LibraryModel& model_;
    Voices& voices_;
    WritingConnection& connection_;

    QString target_ = QStringLiteral("narrator");
    std::map<QString, QString> people_;
    VoiceProfile profile_;
    QString sample_;
    QString status_;
    // The running derivation; 0 when none. A newer number drops every older reply.
    int task_ = 0;
    int taskCounter_ = 0;
    QUuid request_;
    // Reloads are counted so an older read that arrives late changes nothing.
    int reload_ = 0;

    QComboBox* picker_ = nullptr;
    QCheckBox* pause_ = nullptr;
    QVBoxLayout* samples_ = nullptr;
    QPlainTextEdit* sampleField_ = nullptr;
    StyledButton* add_ = nullptr;
    StyledButton* deriveButton_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QWidget* spinner_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* statusLine_ = nullptr;
    SheetButton* save_ = nullptr;
    QPointer<Sheet> confirm_;
};
