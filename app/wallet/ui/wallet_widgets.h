#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

// Small building blocks shared by the wallet's dialogs and its spread, in the notebook's look.
namespace wallet::ui {

inline const QColor teal{0x00, 0x89, 0x7B};
inline const QColor orange{0xEF, 0x6C, 0x00};
inline const QColor blue{0x1E, 0x88, 0xE5};
inline const QColor amberButton{0xFF, 0xA0, 0x00};
inline const QColor green{0x43, 0xA0, 0x47};

QPushButton* plainButton(const QString& text, QWidget* parent);
QPushButton* filledButton(const QString& text, const QColor& color, QWidget* parent, const QIcon& icon = {});
QPushButton* outlinedButton(const QString& text, const QColor& color, QWidget* parent, const QIcon& icon = {});

// A field with its label above it, added to the layout. The label is returned so it can follow a picker.
QLabel* addLabelled(QVBoxLayout* layout, const QString& label, QWidget* field);
QLineEdit* textField(const QString& objectName, QWidget* parent);
// An amount field: numbers are typed in any of the accepted digit sets and read on save.
QLineEdit* amountField(const QString& objectName, QWidget* parent);
QComboBox* picker(const QString& objectName, QWidget* parent);

} // namespace wallet::ui
