#pragma once
// The pill on the edge of the draft's chapter sidebar that folds it away and back.
// It knows nothing of the sidebar: the owner says whether it is folded and acts on
// clicked().

#include <QAbstractButton>

class FoldHandle : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int handleWidth = 24;
    static constexpr int handleHeight = 48;

    // The two texts are the chapter sidebar's "Hide chapters" and "Show chapters".
    FoldHandle(bool folded, const QString& hideChapters, const QString& showChapters, QWidget* parent = nullptr);

    bool folded() const { return folded_; }
    void setFolded(bool folded);
    bool hovering() const { return hovering_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void describe();

    bool folded_;
    QString hideChapters_;
    QString showChapters_;
    bool hovering_ = false;
};
