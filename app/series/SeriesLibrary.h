#pragma once
// The series section of the library: the list of series as cards, or the page of one
// series. It keeps the view state, turns clicks into the library's series calls and
// reloads the whole record after each change; the content comes ready-made from the core.

#include <QDialog>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include <quenbar/records.h>

#include "series/SeriesContinuityView.h"

class LibraryModel;
namespace quenbar::bindings {
class BookLibrary;
}
class QVBoxLayout;

class SeriesLibrary : public QScrollArea {
    Q_OBJECT
public:
    using Library = quenbar::bindings::BookLibrary;

    explicit SeriesLibrary(LibraryModel& model, QWidget* parent = nullptr);

    LibraryModel& model() const { return model_; }
    const std::optional<quenbar::SeriesTab>& tab() const { return tab_; }
    const std::optional<quenbar::SeriesPage>& page() const { return page_; }
    const std::optional<std::string>& seriesID() const { return seriesID_; }
    quenbar::SeriesPageTab section() const { return section_; }
    void setSection(quenbar::SeriesPageTab section);
    bool reviewSeries() const { return reviewSeries_; }
    bool creating() const { return creating_; }
    const QString& title() const { return title_; }
    const QString& description() const { return description_; }
    QDialog* createSheet() const { return createSheet_; }
    SeriesContinuityView* continuitySheet() const { return continuity_; }

    void reload();
    // One library call, then the book list and this screen are read again; a failure
    // only raises the alert.
    void perform(const std::function<void(Library&)>& change);
    void openSeries(const quenbar::SeriesCard& card);
    void closeSeries();
    void moveBook(const quenbar::SeriesCard& card, int from, int to);
    // Whether the drop was taken: only a book of this card moves.
    bool dropBook(const QStringList& texts, const quenbar::SeriesCard& card, int position);
    void showCreateForm();
    void createSeries();
    // Asks first; the books stay in the library.
    void confirmDelete(const quenbar::SeriesCard& card);
    void deleteSeries(const quenbar::SeriesCard& card);
    void checkContinuity();

signals:
    void stateChanged();

private:
    void render();
    QWidget* listView();
    void presentContinuity();

    LibraryModel& model_;
    std::optional<quenbar::SeriesTab> tab_;
    std::optional<quenbar::SeriesPage> page_;
    std::optional<std::string> seriesID_;
    quenbar::SeriesPageTab section_ = quenbar::SeriesPageTab::characters;
    bool reviewSeries_ = false;
    bool creating_ = false;
    QString title_;
    QString description_;
    QPointer<QDialog> createSheet_;
    QPointer<SeriesContinuityView> continuity_;
    QVBoxLayout* column_;
    QPointer<QWidget> content_;
};
