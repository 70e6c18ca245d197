#pragma once
// One section of the settings window: appearance and language, account and
// privacy, updates and shortcuts, or help and support (the help window shows that
// one too). Every control acts at once; failures become the library model's alert.

#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <functional>

#include <quenbar/records.h>

class FeedbackSubmission;
class LibraryModel;
class QAbstractButton;
class QPlainTextEdit;
class QVBoxLayout;
class Theme;

class DesktopSettingsPane : public QScrollArea {
    Q_OBJECT
public:
    // `quit` ends the app the way the Quit command does, for a restart in another language.
    DesktopSettingsPane(const QString& section, LibraryModel& model, Theme& theme, std::function<void()> quit,
                        QWidget* parent = nullptr);

    const QString& message() const { return message_; }
    const QString& language() const { return lang_; }
    void chooseLanguage(const QString& code);
    void restartNow();
    // The writing-profile sheet over the pane; a save reads the profile rows again.
    void editProfile(const quenbar::WritingProfile& profile);
    void saveBrand();
    // The support mail: to the mail program when the draft fits, else to the clipboard.
    void contactSupport(const QString& text, bool diagnostics);
    // The message as a note through the signed-in account; a sent one empties the form.
    void sendFeedback();
    const FeedbackSubmission& submission() const { return *submission_; }

    static QString osName() { return QStringLiteral("Linux"); }
    static QString appVersion();
    static void openCommunityPage();

private:
    void rebuild();
    void appearance(QVBoxLayout& column);
    void privacy(QVBoxLayout& column);
    void updates(QVBoxLayout& column);
    void support(QVBoxLayout& column);
    void setMessage(const QString& message);
    void renewSubmission();
    void showFeedbackState();

    QString section_;
    LibraryModel& model_;
    Theme& theme_;
    std::function<void()> quit_;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
    QString lang_ = QStringLiteral("system");
    QString message_;
    QString brand_;
    QString mailText_;
    bool diagnostics_ = false;
    FeedbackSubmission* submission_;
    // The contact form's widgets, remade with every rebuild.
    QPointer<QPlainTextEdit> mailField_;
    QPointer<QAbstractButton> sendButton_;
    QPointer<QAbstractButton> contactButton_;
    QPointer<QVBoxLayout> statusSlot_;
};
