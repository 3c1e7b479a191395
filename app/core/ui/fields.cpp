/*
 * Makes the styled inputs and texts that forms are built from. Each input gets its parent, an
 * object name, a minimum width of 320 and the sheet from fieldSheet, so text fields and drop-downs
 * look alike. Colours written as @name in the sheets go through paletteSheet before Qt parses
 * them. addLabelled then ties a finished field to a new label and places both in a form's layout.
 */
#include "core/ui/fields.h"

#include "core/ui/palette.h"
#include "core/ui/ui_metrics.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

QString fieldSheet() {
    return paletteSheet(
        QStringLiteral("QLineEdit, QComboBox { background: white; border: 1px solid @fieldBorder; border-radius: 8px;"
                       " padding: 6px 9px; color: @paperInk; }"
                       "QLineEdit:focus, QComboBox:focus { border: 2px solid @brown; }"
                       "QComboBox QAbstractItemView { background: @cream; color: @paperInk;"
                       " selection-background-color: rgba(93,64,55,0.15); selection-color: @paperInk; }"));
}

QLineEdit* textField(const QString& objectName, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(objectName);
    e->setMinimumWidth(320);
    e->setStyleSheet(fieldSheet());
    return e;
}

QLineEdit* amountField(const QString& objectName, QWidget* parent) {
    QLineEdit* e = textField(objectName, parent);
    // A hint for on-screen keyboards and input methods. It refuses no input, so the field can
    // still hold text that is not a number.
    e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return e;
}

namespace {

// A drop-down whose chosen text starts where the form's texts start: at the right in a right-to-left form. The
// style sheet draws the label at the option's alignment as it stands, and that is left unless set.
class Picker final : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void initStyleOption(QStyleOptionComboBox* option) const override {
        QComboBox::initStyleOption(option);
        const Qt::Alignment side = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        // AlignAbsolute stops Qt from mirroring the side again: without it, AlignRight in a
        // right-to-left widget means the left edge.
        option->textAlignment = side | Qt::AlignAbsolute | Qt::AlignVCenter;
    }
};

} // namespace

QComboBox* picker(const QString& objectName, QWidget* parent) {
    auto* c = new Picker(parent);
    c->setObjectName(objectName);
    c->setMinimumWidth(320);
    c->setStyleSheet(fieldSheet());
    return c;
}

QLabel* fieldLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(paletteSheet(QStringLiteral("color: @brown; font-weight: 600;")));
    return l;
}

QLabel* addLabelled(QVBoxLayout* layout, const QString& label, QWidget* field) {
    // Made without a parent: the layout hands the label to the widget it is installed on.
    QLabel* l = fieldLabel(label);
    l->setBuddy(field);
    layout->addWidget(l);
    layout->addWidget(field);
    layout->addSpacing(6);
    return l;
}

QLabel* bodyText(const QString& text, QWidget* parent, bool bold) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(sizedFont(label->font(), 15, bold ? QFont::Bold : QFont::Normal));
    label->setStyleSheet(paletteSheet(QStringLiteral("color: @bodyInk;")));
    return label;
}
