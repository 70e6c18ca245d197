#pragma once
// The bar above the book workspace: back to the library, the book's title, its
// settings and actions, the save status, the stage bar and the theme menu. Below
// 980 px of its own width it drops the labels.

#include <QPointer>

#include <quenbar/records.h>

#include "controls/AppHeader.h"
#include "search/ManuscriptSearch.h"

class LibraryModel;
class QToolButton;
class SaveStatusView;
class StageBar;
class StyledButton;
class Theme;

// The book's title on one line, elided at the end when the bar runs short.
class HeaderTitle : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumTitleWidth = 180;

    explicit HeaderTitle(const QString& title, QWidget* parent = nullptr);
    QString text() const { return title_; }
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int fullWidth() const;

    QString title_;
};

class ProjectHeader : public AppHeader {
    Q_OBJECT
public:
    static constexpr int wideWidth = 980;

    ProjectHeader(LibraryModel& model, Theme& theme, const quenbar::ProjectSummary& book, QWidget* parent = nullptr);

    bool wide() const { return wide_; }
    StyledButton* backButton() const { return back_; }
    HeaderTitle* title() const { return title_; }
    StyledButton* settingsButton() const { return settings_; }
    QToolButton* actionsButton() const { return actions_; }
    SaveStatusView* saveStatus() const { return saveStatus_; }
    StageBar* stageBar() const { return stageBar_; }
    StyledButton* searchButton() const { return search_; }
    // The header's own search sheet, while it is up.
    ManuscriptSearch* searchSheet() const { return searchSheet_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setWide(bool wide);
    void placeStageBar();
    void restyle();
    void openSearch();

    LibraryModel& model_;
    quenbar::ProjectSummary book_;
    bool wide_ = true;
    StyledButton* back_;
    QWidget* rule_;
    HeaderTitle* title_;
    StyledButton* settings_;
    QToolButton* actions_;
    SaveStatusView* saveStatus_;
    StageBar* stageBar_ = nullptr;
    StyledButton* search_;
    QPointer<ManuscriptSearch> searchSheet_;
};
