#pragma once
// Whether the open chapter is saved: a symbol and a short text in one row. In the
// compact header only a failed save keeps its text; the text stays the tooltip and
// the accessibility label in every state.

#include <QColor>
#include <QWidget>

#include "library/LibraryModel.h"

class SaveStatusView : public QWidget {
    Q_OBJECT
public:
    using SaveState = LibraryModel::SaveState;

    static constexpr int symbolSize = 11;
    static constexpr int textSize = 12;
    static constexpr int spacing = 4;

    explicit SaveStatusView(bool compact, QWidget* parent = nullptr);

    SaveState state() const { return state_; }
    void setState(SaveState state);
    bool compact() const { return compact_; }
    void setCompact(bool compact);

    // What the current state shows.
    QString symbol() const;
    QColor symbolColor() const;
    QString text() const;
    static QString textOf(SaveState state);
    QColor textColor() const;
    bool showsText() const { return !compact_ || state_ == SaveState::failed; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    QFont textFont() const;

    bool compact_;
    SaveState state_ = SaveState::saved;
};
