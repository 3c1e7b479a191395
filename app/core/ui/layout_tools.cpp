/*
 * Empties layouts, and adds pages to stacks while holding back each page's own layout.
 */
#include "core/ui/layout_tools.h"

#include <QLayout>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QWidget>

void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        // takeAt hands over ownership of the item. For a nested layout the item is the layout
        // itself, so it is emptied first and deleted here.
        delete item;
    }
}

namespace {

template <typename Stack> void addWithLayoutOff(Stack& stack, QWidget& page) {
    QLayout* layout = page.layout();
    // A page without a layout, or with one already disabled, is added as it is and left that way.
    const bool enabled = layout && layout->isEnabled();
    if (enabled)
        layout->setEnabled(false); // a disabled layout does nothing when activated
    stack.addWidget(&page);
    if (enabled)
        layout->setEnabled(true);
}

} // namespace

void addUnlaidOut(QStackedWidget& stack, QWidget& page) {
    addWithLayoutOff(stack, page);
}

void addUnlaidOut(QStackedLayout& stack, QWidget& page) {
    addWithLayoutOff(stack, page);
}
