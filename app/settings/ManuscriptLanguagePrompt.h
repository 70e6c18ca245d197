#pragma once
// The chapter editor's offer of a manuscript language for the open book. It asks the
// core 0.35 s after the chapter was saved or opened, never while the text has unsaved
// changes, and shows nothing when the core suggests nothing.

#include <QTimer>
#include <QWidget>
#include <optional>

#include <quenbar/records.h>

class LibraryModel;
class QLabel;
class QVBoxLayout;

class ManuscriptLanguagePrompt : public QWidget {
    Q_OBJECT
public:
    static constexpr int delayMs = 350;

    explicit ManuscriptLanguagePrompt(LibraryModel& model, QWidget* parent = nullptr);

    const std::optional<quenbar::LanguageSuggestion>& suggestion() const { return suggestion_; }
    const QString& message() const { return message_; }
    // Whether a request waits for its delay.
    bool waiting() const { return delay_.isActive(); }

    void apply();
    void dismiss();

signals:
    void changed();

private:
    void fetch();
    void ask();
    void reset();
    void rebuild();

    LibraryModel& model_;
    QVBoxLayout* column_;
    QTimer delay_;
    std::optional<QString> key_;
    std::optional<quenbar::LanguageSuggestion> suggestion_;
    QString message_;
};
