#pragma once
// The subplots: for each tag used on the scene cards, the scenes that carry it.

#include <QStringList>
#include <QWidget>

class PlanningView;
class QVBoxLayout;

class SubplotsView : public QWidget {
    Q_OBJECT
public:
    explicit SubplotsView(PlanningView& host);

    void reload();
    QStringList shownLines() const;

private:
    PlanningView& host_;
    QVBoxLayout* column_ = nullptr;
};
