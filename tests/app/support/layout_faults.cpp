/*
 * Walks a widget tree depth first and turns every misfit of rectangles and text sizes into a line
 * of text. At each level the shown children are gathered, then each is compared with its parent's
 * rectangle, with its later siblings and with the needs of its own text, before the walk goes down
 * into it. The check of a paper dialog runs this walk on the dialog's card and adds tests of the
 * card as a whole. The root itself is not measured, only what lies below it. The widgets must be
 * shown and laid out beforehand, since hidden ones are skipped without a fault.
 */
#include "layout_faults.h"

#include "core/ui/paper_dialog.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace {

// Child windows are left out because their geometry is not in the parent's coordinates.
// isVisible() is also false below a hidden ancestor, so a root that was never shown gives an empty
// list.
bool shown(const QWidget* w) {
    return w->isVisible() && !w->isWindow() && w->width() > 0 && w->height() > 0;
}

// Scrolled content sits two levels below its area: area, viewport, content. Comparing with
// viewport() keeps the area's other children, such as its scroll bars, under the normal check.
bool insideScrollViewport(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    if (!parent || !parent->parentWidget())
        return false;
    auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
    return area && area->viewport() == parent;
}

bool isField(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w);
}

void checkSize(const QWidget* w, const LayoutCheck& check, QStringList& faults) {
    const int t = check.tolerance;
    if (isField(w)) {
        // With a tolerance of 1 and a font line of 17, a field 16 high passes and one 15 high is
        // reported.
        const int line = w->fontMetrics().height();
        if (w->height() + t < line)
            faults << QStringLiteral("field lower than a line of its font (%1 < %2): %3")
                          .arg(w->height())
                          .arg(line)
                          .arg(describeWidget(w));
    }
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return;
        if (label->wordWrap()) {
            // Judged at the label's real width, because the size hint of a wrapped label assumes a
            // width of its own. The result is negative when the height does not depend on the
            // width, hence the test for more than 0.
            const int needed = label->heightForWidth(label->width());
            if (needed > 0 && label->height() + t < needed)
                faults << QStringLiteral("wrapped text cut (%1 < %2 high): %3")
                              .arg(label->height())
                              .arg(needed)
                              .arg(describeWidget(w));
            return;
        }
    }
    // A field's icon buttons are placed by the field at its icon's size, which they draw whole, whatever their
    // own hint says.
    if (qstrcmp(w->metaObject()->className(), "QLineEditIconButton") == 0)
        return;
    // Fields are judged by their font's line above: their hints ask room for typing, not for what is shown.
    if (qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w)) {
        // What the text needs: the smaller of the two hints.
        QSize needed = w->minimumSizeHint().boundedTo(w->sizeHint());
        // A one-line label may sit in a row lower than its font's full line (a title on a ruled line): what must fit
        // is the ink of its text.
        if (auto* label = qobject_cast<const QLabel*>(w))
            needed.setHeight(label->fontMetrics().tightBoundingRect(label->text()).height());
        // One short side is enough. With a tolerance of 1, a button needing 80x20 passes at 79x20
        // and is reported at 78x20.
        if (w->width() + t < needed.width() || w->height() + t < needed.height())
            faults << QStringLiteral("given less than it needs (%1x%2 < %3x%4): %5")
                          .arg(w->width())
                          .arg(w->height())
                          .arg(needed.width())
                          .arg(needed.height())
                          .arg(describeWidget(w));
    }
}

void walk(const QWidget* parent, const LayoutCheck& check, QStringList& faults) {
    QList<const QWidget*> children;
    // children() also holds layouts and other plain objects, so the type is tested before the
    // static cast.
    for (const QObject* o : parent->children())
        if (o->isWidgetType() && shown(static_cast<const QWidget*>(o)))
            children << static_cast<const QWidget*>(o);
    const int t = check.tolerance;
    const QRect inside = parent->rect().adjusted(-t, -t, t, t);
    for (int i = 0; i < children.size(); ++i) {
        const QWidget* c = children[i];
        if (!insideScrollViewport(c) && !inside.contains(c->geometry()))
            faults << QStringLiteral("sticks out of its parent %1: %2").arg(describeWidget(parent), describeWidget(c));
        // Starting at i + 1 reports each pair once. mayOverlap excuses a widget from this
        // comparison only; its size and its place in the parent are still checked.
        for (int j = i + 1; j < children.size(); ++j) {
            const QWidget* d = children[j];
            if (check.mayOverlap && (check.mayOverlap(c) || check.mayOverlap(d)))
                continue;
            // The shared area must exceed the tolerance both ways: at 1, a strip 1 wide and 300
            // high passes, a 2x2 corner does not.
            const QRect common = c->geometry().intersected(d->geometry());
            if (common.width() > t && common.height() > t)
                faults << QStringLiteral("overlap: %1 and %2").arg(describeWidget(c), describeWidget(d));
        }
        checkSize(c, check, faults);
        walk(c, check, faults);
    }
}

} // namespace

QString describeWidget(const QWidget* w) {
    QString text = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        text += QLatin1Char('#') + w->objectName();
    if (auto* label = qobject_cast<const QLabel*>(w))
        text += QStringLiteral(" \"%1\"").arg(label->text().left(30));
    else if (auto* button = qobject_cast<const QAbstractButton*>(w))
        text += QStringLiteral(" \"%1\"").arg(button->text().left(30));
    // The position is relative to the parent, so a line can read: QLabel#title "Hello" [10,4
    // 80x20].
    const QRect g = w->geometry();
    return text + QStringLiteral(" [%1,%2 %3x%4]").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

QStringList layoutFaults(const QWidget* root, const LayoutCheck& check) {
    QStringList faults;
    walk(root, check, faults);
    return faults;
}

QStringList paperDialogFaults(const PaperDialog* dialog, const QString& when) {
    // A null dialog becomes a fault of its own, so a caller can pass on the result of a search
    // that found nothing.
    if (!dialog)
        return {when + QStringLiteral(": no dialog open")};
    const QWidget* card = dialog->card();
    QStringList faults = layoutFaults(card);
    const int t = 2;
    if (dialog->bodyScroll()->horizontalScrollBar()->isVisible())
        faults << QStringLiteral("the body scrolls sideways: the card is narrower than its content");
    if (!dialog->rect().contains(card->geometry()))
        faults << QStringLiteral("card outside the window: ") + describeWidget(card);
    const int needed = card->hasHeightForWidth() ? card->heightForWidth(card->width()) : card->sizeHint().height();
    // The card is not asked to grow beyond this. In a dialog 600 high room is 560, so content
    // needing 700 passes with a card of 558 or more.
    const int room = dialog->height() - 40;
    if (card->height() + t < std::min(needed, room))
        faults << QStringLiteral("card not refitted: %1 high, content needs %2").arg(card->height()).arg(needed);
    // At the window's full height the body scrolls; a few pixels more than the content then cut nothing.
    if (card->height() > needed + t && card->height() < room)
        faults << QStringLiteral("card higher than its content: %1 high, content needs %2")
                      .arg(card->height())
                      .arg(needed);
    // Taken by reference so that the prefix lands in the list itself, on the lines from the walk
    // as well.
    for (QString& f : faults)
        f.prepend(when + QStringLiteral(": "));
    return faults;
}
