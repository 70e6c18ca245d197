/*
 * Keeps what set() last gave it and paints from that; a click emits the base button's signals but
 * leaves collapsed() as it was, so the owner answers it by calling set() again.
 */
#pragma once
// The collapsible header of one act group in the chapter list.

#include <QAbstractButton>

#include <quenbar/records.h>

class ActHeader : public QAbstractButton {
    Q_OBJECT
public:
    ActHeader(const quenbar::ActGroup& group, bool collapsed, QWidget* parent = nullptr);
    void set(const quenbar::ActGroup& group, bool collapsed);
    uint32_t act() const { return act_; }
    bool collapsed() const { return collapsed_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    uint32_t act_ = 0;
    QString label_, count_;
    bool collapsed_ = false;
    bool hovering_ = false;
};
