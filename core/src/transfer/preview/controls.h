#pragma once
// The fixed texts of the typeset preview's controls and the style it starts from.

#include <quenbar/records.h>

namespace quenbar::preview {

// The same under every interface language.
PreviewControls preview_controls();

// Times New Roman, double spacing, 12 points.
PreviewStyle sample_proposed_edit();

}  // namespace quenbar::preview
