#pragma once
// The large title field at the top of the chapter editor. Typing into it renames
// the open chapter at once; while it is not focused it shows the stored title.

#include <QLineEdit>
#include <functional>
#include <string>

#include <quenbar/records.h>

class ChapterTitle : public QLineEdit {
    Q_OBJECT
public:
    // The library model's chapter rename.
    using Rename = std::function<void(const quenbar::ChapterSummary&, const std::string&)>;

    ChapterTitle(const quenbar::ChapterSummary& chapter, Rename rename, QWidget* parent = nullptr);

    const quenbar::ChapterSummary& chapter() const { return chapter_; }
    // The selected chapter as read again, or another one.
    void setChapter(const quenbar::ChapterSummary& chapter);
    bool focused() const { return focused_; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void draftChanged(const QString& draft);
    void showStoredTitle();
    void restyle();

    quenbar::ChapterSummary chapter_;
    Rename rename_;
    bool focused_ = false;
};
