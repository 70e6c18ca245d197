#pragma once
// The first-run questionnaire shown in place of the main window's content while the
// library model says the first run is due: five pages of questions and a summary,
// then one of four ways into the library. Every way out hands the answers to the
// core and clears the model's first-run flag.

#include <QString>
#include <QWidget>
#include <set>
#include <vector>

#include <quenbar/records.h>

class LibraryModel;
class QVBoxLayout;

class FirstRunView : public QWidget {
    Q_OBJECT
public:
    explicit FirstRunView(LibraryModel& model, QWidget* parent = nullptr);

    int step() const { return step_; }
    int stepCount() const { return static_cast<int>(steps_.size()); }
    // Built afresh from the pages' state whenever it is needed.
    quenbar::FirstRunAnswers answers() const;
    void next();
    void back();
    void finish(quenbar::FirstRunFinish finish);

    // The goal as typed, clamped to what the core stores.
    static uint32_t clampedGoal(qint64 goal);
    // Comma-separated names, trimmed, empty pieces dropped.
    static std::vector<std::string> genreList(const QString& text);

private:
    void rebuild();
    QWidget* pageAboutYou();
    QWidget* pageYourBook();
    QWidget* pageWhatHelps();
    QWidget* pageYourLibrary();
    QWidget* pageReady();
    QWidget* footer();

    LibraryModel& model_;
    QVBoxLayout* page_;
    QWidget* content_ = nullptr;
    QWidget* footer_ = nullptr;

    std::vector<quenbar::FirstRunStepInfo> steps_;
    std::vector<quenbar::FirstRunChoice> writerChoices_;
    std::vector<quenbar::FirstRunChoice> processChoices_;
    std::vector<quenbar::FirstRunChoice> phaseChoices_;
    std::vector<quenbar::FirstRunChoice> supportChoices_;

    int step_ = 0;
    QString writer_;
    QString process_;
    QString phase_;
    QString genres_;
    QString language_;
    qint64 goal_ = 1000;
    std::set<QString> supports_;
    bool proof_ = false;
    bool typewriter_ = false;
    bool nudge_ = false;
    bool automatic_ = true;
    QString folder_;
};
