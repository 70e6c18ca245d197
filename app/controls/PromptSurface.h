#pragma once
// The tinted, outlined panel behind inline prompts and offers.

#include <QColor>
#include <QFrame>

#include "theme/Palette.h"

class PromptSurface : public QFrame {
    Q_OBJECT
public:
    explicit PromptSurface(QWidget* parent = nullptr);

    struct Outline {
        QColor color;
        qreal width;
    };
    // Thicker and fully opaque when the desktop asks for more contrast.
    static Outline outline(const Palette& palette, bool increasedContrast);

protected:
    void paintEvent(QPaintEvent* event) override;
};
