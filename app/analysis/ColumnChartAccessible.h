#pragma once
// The painted columns of a ColumnChart as elements of their own for screen readers:
// each a button named by its tooltip, with its displayed value, that chooses it.

class ColumnChart;

namespace column_chart_accessible {

// Makes every ColumnChart answer with its columns; safe to call more than once.
void install();

}  // namespace column_chart_accessible
