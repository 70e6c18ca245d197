#pragma once
// The side panel beside the draft for the outline or the story bible: a search
// box over the book's chapters (each opening in the editor) or its entries (each
// folding open to its type, summary and a link to the story bible), and a footer
// that opens the whole planning screen unless it already shows.

#include <string>

#include <QWidget>

#include <quenbar/records.h>

class LibraryModel;
class QFrame;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class StyledButton;

class PlanningDockView : public QWidget {
    Q_OBJECT
public:
    PlanningDockView(LibraryModel& model, quenbar::RailPanel panel, QWidget* parent = nullptr);

    // The rail panels this view fills.
    static bool offers(quenbar::RailPanel panel);

    quenbar::RailPanel panel() const { return panel_; }
    // Another panel in the same view starts with an empty filter.
    void setPanel(quenbar::RailPanel panel);
    void refresh();

    QLineEdit* search() const { return search_; }
    QLabel* emptyText() const { return empty_; }
    StyledButton* footer() const { return footer_; }
    // The row widgets of the list in order: chapter buttons or entry groups.
    QList<QWidget*> rows() const;

    // What a chapter row does when clicked.
    void openChapter(const std::string& chapterId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillOutline(const quenbar::DockOutline& dock);
    void fillBible(const quenbar::DockBible& dock);
    void restyle();

    LibraryModel& model_;
    quenbar::RailPanel panel_;
    QFrame* searchBox_;
    QLabel* searchIcon_;
    QLineEdit* search_;
    QScrollArea* scroll_;
    QWidget* listPage_;
    QVBoxLayout* list_;
    QLabel* empty_;
    QFrame* divider_;
    StyledButton* footer_;
};
