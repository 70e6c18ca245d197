#pragma once
// One chapter of the import review: its title and words as a disclosure row that,
// opened, offers renaming, joining into the chapter above, leaving it out, and its
// first paragraphs, any of which starts a new chapter where it is clicked.

#include <functional>
#include <memory>

#include <QWidget>

#include <quenbar/bindings.h>
#include <quenbar/records.h>

class QLineEdit;
class QToolButton;
class QVBoxLayout;

class ImportReviewChapterView : public QWidget {
    Q_OBJECT
public:
    using Update = std::function<void(quenbar::DraftView)>;

    ImportReviewChapterView(std::shared_ptr<quenbar::bindings::ImportDraft> draft, uint32_t index,
                            quenbar::DraftChapter chapter, Update update, QWidget* parent = nullptr);

    bool expanded() const { return expanded_; }
    void setExpanded(bool expanded);
    QLineEdit* titleField() const { return title_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void rename();

    std::shared_ptr<quenbar::bindings::ImportDraft> draft_;
    uint32_t index_;
    quenbar::DraftChapter chapter_;
    Update update_;
    bool expanded_ = false;
    QToolButton* disclosure_ = nullptr;
    QWidget* content_ = nullptr;
    QLineEdit* title_ = nullptr;
};
