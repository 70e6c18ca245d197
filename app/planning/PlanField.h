#pragma once
// The one editable text field of the planning screens. It hands its text to the
// caller's save when the writer presses Return, when the field leaves the screen,
// and a pause after the last change, never a text equal to the one last stored
// (or given). A text typed but not handed over yet goes at the next flush of the
// library model (quit, leaving the book, a restore). The save reports its own
// failures; a text whose save failed is not sent again until the writer changes it.

#include <functional>
#include <optional>
#include <string>

#include <QString>
#include <QWidget>

class LibraryModel;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;

class PlanField : public QWidget {
    Q_OBJECT
public:
    enum class Style { detail, labeled, title, summary };
    using Save = std::function<void(const std::string&)>;

    // `symbol` names the icon before a `detail` field; other styles have none.
    PlanField(LibraryModel& model, const QString& label, const std::string& original, Style style, Save save,
              const QString& symbol = {}, QWidget* parent = nullptr);
    ~PlanField() override;

    // Sends the text when it differs from the last one handed over.
    void commit();
    std::string value() const { return value_; }
    bool pending() const { return value_ != lastSaved_; }
    // The text control: a line edit for `detail`, a growing plain-text edit otherwise.
    QWidget* editor() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void changed(const std::string& text);
    void fitHeight();
    void restyle();
    void registerPending();

    LibraryModel& model_;
    Style style_;
    Save save_;
    std::string value_;
    std::string lastSaved_;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* symbol_ = nullptr;
    QString symbolName_;
    QTimer* delay_ = nullptr;
    std::optional<uint64_t> pendingKey_;
};
