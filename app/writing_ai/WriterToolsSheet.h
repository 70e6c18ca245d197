#pragma once
// The writer's own tools for the open book: the library's list, the selected tool with
// its last stored output for this book, running and stopping a tool, and the form that
// builds or edits one by hand or from a description the model drafts. All tool rules are
// the engine's and the script's; tools and outputs are stored by the core.

#include <QPointer>
#include <QJsonArray>
#include <QJsonObject>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "controls/Sheet.h"
#include "writing_ai_service/CustomTools.h"

class LibraryModel;
class QLabel;
class QVBoxLayout;
class Sheet;
class WritingConnection;

class WriterToolsSheet : public Sheet {
    Q_OBJECT
public:
    using Library = CustomTools::Library;

    WriterToolsSheet(LibraryModel& model, std::shared_ptr<Library> db, std::string project, WritingConnection& connection,
                     QWidget* parent = nullptr);
    ~WriterToolsSheet() override;

    const std::vector<quenbar::WriterTool>& tools() const { return tools_; }
    const std::optional<quenbar::WriterTool>& selected() const { return selected_; }
    bool building() const { return building_; }
    bool running() const { return task_.has_value(); }
    const QString& message() const { return message_; }
    const QString& output() const { return output_; }

    // The sheet's actions, as its buttons run them.
    void select(const quenbar::WriterTool& tool);
    void edit(const std::optional<quenbar::WriterTool>& tool);
    void cancelForm();
    void save();
    void draft();
    void run();
    void stop();
    void askDelete(const quenbar::WriterTool& tool);
    void confirmDelete();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void load();
    void fill(const QJsonObject& definition);
    void rebuild();
    void buildList(QVBoxLayout* body);
    void buildForm(QVBoxLayout* body);
    QWidget* outputView();
    void setMessage(const QString& text);
    void restyle();

    LibraryModel& model_;
    std::shared_ptr<Library> db_;
    std::string project_;
    WritingConnection& connection_;

    std::vector<quenbar::WriterTool> tools_;
    std::optional<quenbar::WriterTool> selected_;
    bool building_ = false;
    QString name_;
    QString details_;
    QString instructions_;
    QString outputHint_;
    QString descriptionForAI_;
    std::optional<QJsonObject> outputSchema_;
    bool computed_ = false;
    QString metric_ = QStringLiteral("wordsPerChapter");
    QString terms_;
    QJsonArray metrics_;
    QString depth_ = QStringLiteral("digest");
    bool bible_ = false;
    bool characters_ = false;
    bool outline_ = false;
    QString message_;
    QString output_;
    std::optional<CustomTools::Task> task_;

    QWidget* buildButton_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QWidget* bodyWidget_ = nullptr;
    QWidget* spinner_ = nullptr;
    QLabel* messageLine_ = nullptr;
    QPointer<Sheet> confirm_;
};
