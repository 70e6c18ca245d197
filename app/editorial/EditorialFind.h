#pragma once
// Find in a client manuscript: the find text and its two options, the count and one
// button per hit with its context. The core is asked again at every change of the text
// or an option, at once, so the list always answers what the field holds.

#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include <quenbar/bindings.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

class EditorialFind : public QWidget {
    Q_OBJECT
public:
    // What the desk keeps while it exists; the find text is the desk's own.
    struct State {
        bool matchCase = false;
        bool wholeWord = false;
    };
    using Choose = std::function<void(const quenbar::Passage& passage)>;

    EditorialFind(std::shared_ptr<quenbar::bindings::BookLibrary> library, std::string project, QString& query,
                  State& state, Choose choose, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    const std::vector<quenbar::ManuscriptSearchHit>& hits() const { return hits_; }
    void choose(std::size_t index);

private:
    void search();
    void showResults(const std::optional<quenbar::ManuscriptSearchResults>& results);

    std::shared_ptr<quenbar::bindings::BookLibrary> library_;
    std::string project_;
    QString& query_;
    State& state_;
    Choose choose_;
    QLineEdit* field_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
    QCheckBox* wholeWord_ = nullptr;
    QWidget* results_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    std::vector<quenbar::ManuscriptSearchHit> hits_;
};
