#pragma once
// A labelled group whose content folds away under its heading; the chevron shows
// which way it is. It starts folded.

#include <QWidget>

class QToolButton;

class DisclosureGroup : public QWidget {
    Q_OBJECT
public:
    DisclosureGroup(const QString& label, QWidget* content, QWidget* parent = nullptr);

    bool expanded() const;
    void setExpanded(bool expanded);
    // A symbol drawn between the chevron and the label; none by default.
    void setLabelSymbol(const QString& symbol);
    QToolButton* heading() const { return heading_; }
    QWidget* content() const { return content_; }

signals:
    void expandedChanged(bool expanded);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    void indentContent();

    QToolButton* heading_;
    QWidget* content_;
    QString symbol_;
};
