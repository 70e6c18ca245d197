#pragma once
// The settings window: the list of sections on the left and the chosen one's
// content on the right, on the library model in use.

#include <QWidget>
#include <functional>
#include <vector>

class AlertPresenter;
class LibraryModel;
class SettingsRow;
class Theme;

class SettingsView : public QWidget {
    Q_OBJECT
public:
    enum class Section { backup, appearance, privacy, updates, support };
    static QString label(Section section);

    SettingsView(LibraryModel& model, Theme& theme, AlertPresenter& alerts, std::function<void()> quit,
                 QWidget* parent = nullptr);

    Section section() const { return section_; }
    void setSection(Section section);
    QWidget* content() const { return content_; }

private:
    void showSection();

    LibraryModel& model_;
    Theme& theme_;
    AlertPresenter& alerts_;
    std::function<void()> quit_;
    Section section_ = Section::backup;
    std::vector<SettingsRow*> rows_;
    QWidget* list_;
    QWidget* content_ = nullptr;
};
