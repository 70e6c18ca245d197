#pragma once
// The plan stage's page for one screen of a book: it shows the screen's view,
// runs every change against the library, tells its views to read their records
// again after a change, on show and when the book's chapters change, and asks
// before a scene is deleted.

#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include <quenbar/bindings.h>
#include <quenbar/records.h>

class LibraryModel;
class QScrollArea;
class QShowEvent;
class Theme;

class PlanningView : public QWidget {
    Q_OBJECT
public:
    using Library = quenbar::bindings::BookLibrary;
    using TextSave = std::function<void(const std::string&)>;

    PlanningView(LibraryModel& model, Theme& theme, quenbar::ProjectSummary book, quenbar::Screen screen,
                 QWidget* parent = nullptr);
    ~PlanningView() override;

    LibraryModel& model() const { return model_; }
    Theme& theme() const { return theme_; }
    const quenbar::ProjectSummary& book() const { return book_; }
    const quenbar::Screen& screen() const { return screen_; }
    // The chosen screen's view.
    QWidget* content() const { return content_; }
    int revision() const { return revision_; }

    // One change against the open library. A success raises the revision and
    // reloads the page; a failure is the model's alert and changes nothing here.
    bool run(const std::function<void(Library&)>& change);
    // A read of the open library for a view's record. Without a library, or when the
    // read fails, nothing: a record that cannot be read shows as an empty area, with
    // no message. True when the read went through.
    bool read(const std::function<void(Library&)>& read) const;
    // A save for a plan field that applies the text with `change`. It stays usable
    // while this page goes, so the fields' last texts are stored as they close.
    TextSave textSave(std::function<void(Library&, const std::string&)> change);
    // Asks "Delete this scene? This cannot be undone." and deletes the card on "Delete".
    void confirmSceneDeletion(const std::string& cardId);
    // Asks the question with "Delete" and "Cancel"; true when the writer chose "Delete".
    static bool askToDelete(const QString& question);

signals:
    // The views read their records again.
    void reload();

protected:
    void showEvent(QShowEvent* event) override;

private:
    LibraryModel& model_;
    Theme& theme_;
    quenbar::ProjectSummary book_;
    quenbar::Screen screen_;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    int revision_ = 0;
    // Cleared once the page starts to go, so saves still owed run on the model alone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
