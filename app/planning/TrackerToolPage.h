#pragma once
// What the story and chapter tracker tools share: a page that is hidden while the
// tool's record cannot be read, its title in the book face, a column of rows kept by
// id across reloads (so a field being typed in survives the reload its own save
// causes), the question before a destructive change, and the text choice pickers.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include <quenbar/bindings.h>

class DisclosureGroup;
class PlanningView;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

class TrackerToolPage : public QWidget {
    Q_OBJECT
public:
    using Library = quenbar::bindings::BookLibrary;

    TrackerToolPage(PlanningView& host, const QString& title, const char* objectName);

    QSize sizeHint() const override;
    QWidget* page() const { return page_; }
    // Asks the question with "Delete" and "Cancel"; runs the change only on "Delete".
    // True when the change ran and was stored.
    bool confirm(const QString& question, const std::function<void(Library&)>& change);
    // The record texts joined by " · ".
    static QString joined(const std::vector<std::string>& parts);
    // The options with the current value first when it is not among them, labelled
    // with itself, or "Choose…" when it is empty. Item data holds the value.
    // The picker after its caption (its accessible name), kept to its own width.
    static QHBoxLayout* pickerLine(QComboBox* picker, QWidget* parent);
    static void fillTextOptions(QComboBox* picker, const std::vector<std::string>& options, const std::string& current);

protected:
    // A folded group per record, kept by id while its shape stays the same.
    struct Row {
        DisclosureGroup* group = nullptr;
        QString shape;
    };
    struct RowSet {
        QVBoxLayout* column = nullptr;
        std::map<std::string, Row> rows;
    };
    // Puts the groups in the record's order: `make` builds a group's content for a new
    // id or a changed shape, `update` refreshes a kept one.
    void syncRows(RowSet& set, const std::vector<std::pair<std::string, QString>>& idsAndShapes,
                  const std::function<QString(size_t)>& label, const std::function<QWidget*(size_t)>& make,
                  const std::function<void(size_t, QWidget*)>& update);
    // Shows the page when the read succeeded.
    void setReadable(bool readable);
    void setTitle(const QString& title);

    // A new set of rows, its column not yet placed in the page.
    RowSet rowSet() const;

    PlanningView& host_;
    QVBoxLayout* column_ = nullptr;
    RowSet rows_;

private:
    QWidget* page_ = nullptr;
    QLabel* title_ = nullptr;
};
