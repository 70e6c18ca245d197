#pragma once
// One section of the settings window: appearance and language, updates and
// shortcuts, or help and support (the help window shows that one too). Every
// control acts at once; failures become the library model's alert.

#include <QScrollArea>
#include <QString>
#include <functional>

class LibraryModel;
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
    // The support mail: to the mail program when the draft fits, else to the clipboard.
    void contactSupport(const QString& text, bool diagnostics);

    static QString osName() { return QStringLiteral("Linux"); }
    static QString appVersion();
    static void openCommunityPage();

private:
    void rebuild();
    void appearance(QVBoxLayout& column);
    void updates(QVBoxLayout& column);
    void support(QVBoxLayout& column);
    void setMessage(const QString& message);

    QString section_;
    LibraryModel& model_;
    Theme& theme_;
    std::function<void()> quit_;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
    QString lang_ = QStringLiteral("system");
    QString message_;
    QString mailText_;
    bool diagnostics_ = false;
};
