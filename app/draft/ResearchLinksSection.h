#pragma once
// The research links of the selected chapter: a web address and a note to add one
// (either is enough), then each link with its note and a way to remove it.

#include <vector>

#include <quenbar/records.h>

#include "draft/DraftSection.h"

class QLineEdit;
class StyledButton;

class ResearchLinksSection : public DraftSection {
    Q_OBJECT
public:
    explicit ResearchLinksSection(LibraryModel& model, QWidget* parent = nullptr);

    QLineEdit* urlField() const { return url_; }
    QLineEdit* noteField() const { return note_; }
    StyledButton* addButton() const { return add_; }
    const std::vector<quenbar::ResearchLink>& links() const { return links_; }

protected:
    void reload(LibraryModel::Library& library, const std::string& bookId, const std::string& chapterId) override;

private:
    void addResearchLink();
    void removeResearchLink(const std::string& linkId);
    void showLinks(std::vector<quenbar::ResearchLink> links);
    void updateAddButton();
    QWidget* addressLine(const QString& url);

    QLineEdit* url_;
    QLineEdit* note_;
    StyledButton* add_;
    std::vector<quenbar::ResearchLink> links_;
};
