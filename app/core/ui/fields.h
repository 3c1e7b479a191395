#pragma once

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

// Input fields and the texts around them, in the notebook's look: white fields with a soft border on paper.

// The style of text fields and pickers on paper, for a box that holds fields made elsewhere.
QString fieldSheet();
QLineEdit* textField(const QString& objectName, QWidget* parent);
// An amount field: numbers are typed in any of the accepted digit sets and read on save.
QLineEdit* amountField(const QString& objectName, QWidget* parent);
QComboBox* picker(const QString& objectName, QWidget* parent);

// The brown label above a field.
QLabel* fieldLabel(const QString& text, QWidget* parent = nullptr);
// A field with its label above it, added to the layout. The label is returned so it can follow a picker.
QLabel* addLabelled(QVBoxLayout* layout, const QString& label, QWidget* field);
// A wrapped body text of a dialog, shown as plain text (names in quotes and line breaks stay as they are).
QLabel* bodyText(const QString& text, QWidget* parent = nullptr, bool bold = false);
