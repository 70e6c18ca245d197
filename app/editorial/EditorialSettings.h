#pragma once
// The manuscript's settings inside its review: project fields, when permission was
// recorded, the maker's pages on data processing and privacy, and deleting the
// manuscript once its title is typed. It stores nothing itself: the desk's
// callbacks do, and a failing one leaves its message on the form.

#include <functional>
#include <string>

#include <QWidget>

#include <quenbar/records.h>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class EditorialSettings : public QWidget {
    Q_OBJECT
public:
    struct Links {
        QString dataProcessing;
        QString privacy;
    };
    // The addresses this build was configured with; an empty one hides its link.
    static Links buildLinks();

    EditorialSettings(quenbar::ManuscriptSettings settings, std::function<void(const quenbar::ManuscriptChanges&)> save,
                      std::function<void(const std::string&)> remove, Links links = buildLinks(),
                      QWidget* parent = nullptr);

    // What "Save manuscript settings" hands the desk.
    quenbar::ManuscriptChanges changes() const;
    void saveSettings();
    void deleteManuscript();

    QLineEdit* deadlineField() const { return deadline_; }
    QLineEdit* typedField() const { return typed_; }
    QLabel* errorLabel() const { return error_; }

private:
    void showError(const QString& message);

    quenbar::ManuscriptSettings settings_;
    std::function<void(const quenbar::ManuscriptChanges&)> save_;
    std::function<void(const std::string&)> remove_;
    bool deadlineTouched_ = false;
    bool deleteAfterTouched_ = false;
    QLineEdit* title_ = nullptr;
    QLineEdit* client_ = nullptr;
    QLineEdit* service_ = nullptr;
    QLineEdit* deadline_ = nullptr;
    QComboBox* status_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QLineEdit* deleteAfter_ = nullptr;
    QCheckBox* ai_ = nullptr;
    QLineEdit* typed_ = nullptr;
    QLabel* error_ = nullptr;
};
