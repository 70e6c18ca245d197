#include "planning/ToggleStyle.h"

#include <QCheckBox>
#include <QPalette>

#include "theme/Theme.h"

void styleToggle(QCheckBox* toggle) {
    const Palette& colors = currentPalette();
    setTextColor(toggle, colors.ink2);
    // The box's edge is drawn from its window colour, all but invisible on the
    // page's own background in the dark look.
    QPalette box = toggle->palette();
    box.setColor(QPalette::Window, colors.borderStrong.lighter(140));
    box.setColor(QPalette::Base, colors.surface);
    toggle->setPalette(box);
}
