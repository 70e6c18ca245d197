#pragma once
// The workspace of the selected book below its header: the screen row of the
// stage, then the current screen. Focus writing on the draft leaves the screen
// alone; Escape ends it. The tool rail and its side panels are not placed: none of
// the panels has its contents yet, and a rail button may not open an empty frame.

#include <QPointer>
#include <QWidget>

#include <quenbar/records.h>

#include "search/ManuscriptReplace.h"
#include "search/ManuscriptSearch.h"
#include "workspace/ChapterCelebrationSheet.h"

class LibraryModel;
class ScreenContent;
class ScreenRowView;
class Theme;

class BookView : public QWidget {
    Q_OBJECT
public:
    BookView(LibraryModel& model, Theme& theme, const quenbar::ProjectSummary& book, QWidget* parent = nullptr);

    // Focus mode on the draft screen.
    bool focusWriting() const;

    ScreenRowView* screenRow() const { return screenRow_; }
    ScreenContent* content() const { return content_; }
    ChapterCelebrationSheet* celebration() const { return celebration_; }
    ManuscriptSearch* searchSheet() const { return search_; }
    ManuscriptReplace* replaceSheet() const { return replace_; }

private:
    void refreshScreens();
    void presentCelebration();
    // Each sheet is up while its model flag is set; closing it clears the flag.
    void presentSearch();
    void presentReplace();

    LibraryModel& model_;
    quenbar::ProjectSummary book_;
    ScreenRowView* screenRow_;
    ScreenContent* content_;
    QPointer<ChapterCelebrationSheet> celebration_;
    QPointer<ManuscriptSearch> search_;
    QPointer<ManuscriptReplace> replace_;
};
