#pragma once
// Which view the plan stage shows for a screen id. Each screen with a view of its
// own is one row of the table in workspace/PlanningScreens.cpp, which knows the views
// of every area, the outline tools rows of PlanningTools'; any other id shows the
// placeholder with the screen's label.

#include <QString>
#include <functional>
#include <string>

class PlanningView;
class QWidget;

using PlanningScreenMaker = std::function<QWidget*(PlanningView& host)>;

// The maker for this exact (case-sensitive) screen id; empty when none serves it.
PlanningScreenMaker planningScreenFor(const std::string& screenId);

// False for a screen that scrolls itself and takes the page's whole height.
bool planningScreenScrolls(const std::string& screenId);

// The tour anchor a screen's whole content carries, or the empty text.
QString planningTourAnchor(const std::string& screenId);
