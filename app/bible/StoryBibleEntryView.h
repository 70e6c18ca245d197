#pragma once
// One story-bible entry open for editing: back to the list, the name and every
// field as plan fields (kept by entry id and field key, so a reload never drops a
// text being typed), a custom field, the chapters that mention the entry and its
// deletion. The custom field's texts stay while the writer moves between entries.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QWidget>

#include <quenbar/records.h>

class DisclosureGroup;
class PlanField;
class PlanningView;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class StyledButton;

class StoryBibleEntryView : public QWidget {
    Q_OBJECT
public:
    explicit StoryBibleEntryView(PlanningView& host, QWidget* parent = nullptr);

    // Shows the entry as the core now has it, with its mentions read again.
    void setEntry(const quenbar::BibleEntry& entry);
    const std::optional<quenbar::BibleEntry>& entry() const { return entry_; }

    StyledButton* backButton() const { return back_; }
    StyledButton* impactButton() const { return impact_; }
    StyledButton* fieldAssistantButton() const { return fieldAssistant_; }
    StyledButton* deleteButton() const { return delete_; }
    PlanField* nameField() const { return name_; }
    // The field of the open entry with this key, template or custom.
    PlanField* field(const std::string& key) const;
    DisclosureGroup* customGroup() const { return custom_; }
    QLineEdit* customKey() const { return customKey_; }
    QLineEdit* customValue() const { return customValue_; }
    StyledButton* addFieldButton() const { return addField_; }
    QLabel* mentionsLabel() const { return mentionsLabel_; }
    // The chapter buttons of the mentions, in order.
    std::vector<StyledButton*> mentionButtons() const;

    void addCustomField();

signals:
    void back();
    void deleteRequested(const std::string& entryId);

private:
    void placeFields();
    void openImpact();
    void openFieldAssistant();
    void readMentions();

    PlanningView& host_;
    std::optional<quenbar::BibleEntry> entry_;
    StyledButton* back_;
    StyledButton* impact_;
    StyledButton* fieldAssistant_;
    QVBoxLayout* fieldColumn_;
    PlanField* name_ = nullptr;
    std::string nameFor_;
    std::map<std::pair<std::string, std::string>, PlanField*> fields_;
    DisclosureGroup* custom_;
    QLineEdit* customKey_;
    QLineEdit* customValue_;
    StyledButton* addField_;
    QLabel* mentionsLabel_;
    QVBoxLayout* mentionColumn_;
    StyledButton* delete_;
};
