#pragma once

class QWidget;
class TarnwickScreenState;

// The financial report dialog: four period chips (this month, last month, this year, a custom range), the money
// in and out of the period in the default currency, where the expenses went, the savings total, and at most one
// suggestion whose button closes the report and opens the transfer dialog prefilled.
namespace wallet::ui {

void showReport(TarnwickScreenState& state, QWidget* context);

} // namespace wallet::ui
