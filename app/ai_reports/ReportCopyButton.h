#pragma once
// A small button that puts one text on the clipboard and says "Copied" for a moment
// after the write went through.

#include <QTimer>

#include "controls/ButtonStyles.h"

class ReportCopyButton : public StyledButton {
    Q_OBJECT
public:
    static constexpr int copiedMs = 1500;

    ReportCopyButton(QString text, QString label, QWidget* parent = nullptr);

    const QString& copyText() const { return text_; }
    bool copied() const { return copied_; }
    // Clears the clipboard and writes the text as plain text.
    void copy();

private:
    void setCopied(bool copied);
    void restyle();

    QString text_;
    QString label_;
    bool copied_ = false;
    QTimer reset_;
};
