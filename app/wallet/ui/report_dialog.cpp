/*
 * Shows the financial report for a chosen period. A ReportView holds the period and the chosen
 * chip; clicking a chip changes these and calls fillContent, which computes the report afresh and
 * swaps in a new content widget. The chips, the period line and the buttons stay in place
 * meanwhile. A change of the screen state triggers the same redraw for the same period. A
 * suggestion can close the report and open a transfer dialog with its values filled in.
 */
#include "wallet/ui/report_dialog.h"

#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/buttons.h"
#include "core/ui/fields.h"
#include "core/ui/layout_tools.h"
#include "core/ui/palette.h"
#include "core/ui/paper_dialog.h"
#include "wallet/amounts.h"
#include "wallet/rates.h"
#include "wallet/report.h"
#include "wallet/ui/date_pickers.h"
#include "wallet/ui/money_dialogs.h"
#include "wallet/ui/wallet_icons.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace wallet::ui {
namespace {

const QColor kGreen{palette::success};
const QColor kRed{palette::danger};
const QColor kAmber{palette::orange};
const QColor kBrown{palette::brown};

// The switch has no default, so a compiler can warn when a new tone is added without a colour.
// Amber shares the final return, which also covers a value outside the enum.
QColor toneColor(LineTone tone) {
    switch (tone) {
    case LineTone::Green:
        return kGreen;
    case LineTone::Red:
        return kRed;
    case LineTone::Amber:
        break;
    }
    return kAmber;
}

// The dialog's own state: the period shown and the time and symbol noted when it opened.
struct ReportView {
    // The day the presets are counted from, fixed at opening, so switching between chips past
    // midnight still compares periods based on one day.
    QDate today;
    QString symbol;
    Period period;
    // The index of the highlighted chip, which is also its preset number. It changes together with
    // the period, so the highlight matches what is shown.
    int chip = 0;
    // In preset order, since fillContent compares positions in this list with the chosen index.
    // The buttons belong to the dialog.
    QList<QPushButton*> chips;
    QLabel* periodLabel = nullptr;
    QVBoxLayout* contentSlot = nullptr; // between the period line and the buttons
};

// An amount always reads left to right, also inside an Arabic line; the mark makes the paragraph start so.
QLabel* amountLabel(const QString& amount, const QColor& color, bool bold, QWidget* parent) {
    auto* label = new QLabel(QChar(0x200E) + amount, parent);
    label->setObjectName(QStringLiteral("reportAmount"));
    // Keeps the amount without the direction mark, which is part of the label's text and would
    // otherwise have to be stripped when reading it back.
    label->setProperty("amount", amount);
    label->setLayoutDirection(Qt::LeftToRight);
    label->setStyleSheet(QStringLiteral("color: %1; font-weight: %2;").arg(color.name()).arg(bold ? 700 : 600));
    return label;
}

QLabel* lineLabel(const QString& text, const QColor& color, bool bold, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("reportLabel"));
    label->setStyleSheet(QStringLiteral("color: %1; font-weight: %2;").arg(color.name()).arg(bold ? 700 : 500));
    return label;
}

// Replaces the whole style sheet, so nothing of the former look remains when a chip is chosen or
// released. The unchosen look alone reacts to hover and focus.
void styleChip(QPushButton* chip, bool chosen) {
    chip->setStyleSheet(paletteSheet(
        chosen ? QStringLiteral("QPushButton { background: @brown; color: white; border: none;"
                                " border-radius: 14px; padding: 5px 12px; font-weight: 700; }")
               : QStringLiteral("QPushButton { background: transparent; color: @brown;"
                                " border: 1px solid @brown200; border-radius: 14px; padding: 5px 12px; }"
                                "QPushButton:hover, QPushButton:focus { background: rgba(93,64,55,0.10); }")));
}

// Draws the advice in a tinted frame, with a button if the suggestion has one. Without a button
// the action is not connected to anything.
QWidget* suggestionBox(const Suggestion& suggestion, bool english, const QColor& color,
                       const std::function<void()>& action, QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("suggestionBox"));
    QColor tint = color;
    // Alpha runs to 255, so 26 gives a fill of about 10 percent and the 110 below an edge of about
    // 43 percent of the same colour.
    tint.setAlpha(26);
    QColor edge = color;
    edge.setAlpha(110);
    box->setStyleSheet(QStringLiteral("#suggestionBox { background: %1; border: 1px solid %2; border-radius: 10px; }")
                           .arg(tint.name(QColor::HexArgb), edge.name(QColor::HexArgb)));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 10);
    auto* text = new QLabel(suggestion.text.in(english), box);
    text->setObjectName(QStringLiteral("suggestionText"));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; background: transparent; border: none;")
                            .arg(color.darker(120).name()));
    layout->addWidget(text);
    if (suggestion.button) {
        QPushButton* button = filledButton(suggestion.button->in(english), color, box);
        button->setObjectName(QStringLiteral("suggestionButton"));
        QObject::connect(button, &QPushButton::clicked, box, action);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(button);
        layout->addLayout(row);
    }
    return box;
}

// Computes and draws the report for the view's period. The new content is built completely before
// the old is removed at the end. The context is the widget the report was opened from, needed
// later as the parent of a transfer dialog.
void fillContent(TarnwickScreenState& state, PaperDialog* dialog, ReportView& view, QWidget* context) {
    const NotebookData& data = state.data();
    const bool en = state.isEnglish();
    const FinanceReport report = buildReport(data, view.period);

    for (int i = 0; i < view.chips.size(); ++i)
        styleChip(view.chips[i], i == view.chip);
    view.periodLabel->setText(periodText(view.period).in(en));

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("reportContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* lines = new QGridLayout;
    lines->setHorizontalSpacing(24);
    lines->setVerticalSpacing(6);
    int row = 0;
    for (const ReportLine& line : reportLines(report, view.symbol)) {
        const QColor color = toneColor(line.tone);
        // The amount has the colour of its tone in each line, while the label takes it just in
        // bold lines and otherwise keeps the body ink.
        lines->addWidget(lineLabel(line.label.in(en), line.bold ? color : palette::bodyInk, line.bold, content), row,
                         0);
        lines->addWidget(amountLabel(line.amount, color, line.bold, content), row, 1, Qt::AlignTrailing);
        ++row;
    }
    column->addLayout(lines);

    const auto categories = topCategories(report);
    // Without categories the heading is left out too, so it does not stand above an empty list.
    if (!categories.empty()) {
        auto* heading = lineLabel(pick(en, QStringLiteral("توزيع المصاريف:"), QStringLiteral("Where the money went:")),
                                  kBrown, true, content);
        heading->setObjectName(QStringLiteral("categoriesHeading"));
        column->addSpacing(4);
        column->addWidget(heading);
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(24);
        grid->setVerticalSpacing(3);
        int r = 0;
        for (const auto& [name, amount] : categories) {
            QLabel* label = lineLabel(QStringLiteral("• ") + name, palette::bodyInk, false, content);
            label->setObjectName(QStringLiteral("categoryLine"));
            grid->addWidget(label, r, 0);
            grid->addWidget(amountLabel(money(amount, view.symbol), kRed, false, content), r, 1, Qt::AlignTrailing);
            ++r;
        }
        column->addLayout(grid);
    }

    // Taken from the whole notebook, not from the report, so this figure does not depend on the
    // chosen period.
    const double savings = savingsTotalInDefault(data);
    auto* savingsRow = new QHBoxLayout;
    savingsRow->addWidget(lineLabel(pick(en, QStringLiteral("🐷 مجموع المدخرات"), QStringLiteral("🐷 Savings total")),
                                    kBrown, true, content));
    savingsRow->addStretch(1);
    QLabel* savingsAmount = amountLabel(money(savings, view.symbol), kBrown, true, content);
    savingsAmount->setObjectName(QStringLiteral("savingsTotal"));
    savingsRow->addWidget(savingsAmount);
    column->addSpacing(4);
    column->addLayout(savingsRow);

    const Suggestion suggestion = suggestionFor(report.net(), savings, view.symbol);
    if (suggestion.kind != SuggestionKind::None) {
        QPointer<TarnwickScreenState> guard(&state);
        QPointer<QWidget> opener(context);
        // Copied out because the handler runs after this function has returned and the local
        // suggestion is gone.
        const double amount = suggestion.amount;
        const SuggestionKind kind = suggestion.kind;
        // Closes the report first, so the transfer dialog opens over the widget behind it and not
        // over the report. The accounts are worked out at the click, from the data as it is then.
        auto action = [guard, opener, dialog, amount, kind] {
            dialog->accept();
            if (!guard || !opener)
                return;
            if (kind == SuggestionKind::SaveSurplus) {
                const TransferPrefill p = suggestSaveSurplus(guard->data(), amount);
                showTransferDialog(*guard, opener, p.amount, p.from, p.to);
            } else if (const auto p = suggestCoverDeficit(guard->data(), amount)) {
                showTransferDialog(*guard, opener, p->amount, p->from, p->to);
            }
        };
        column->addSpacing(4);
        column->addWidget(
            suggestionBox(suggestion, en, kind == SuggestionKind::SaveSurplus ? kGreen : kRed, action, content));
    }

    // The slot holds one content widget at a time, so the old one is cleared out before the new
    // one goes in.
    clearLayout(view.contentSlot);
    view.contentSlot->addWidget(content);
}

} // namespace

// Sets up the view on preset 0, builds the fixed parts, connects the chips and fills the content
// before opening. The notebook must have a default currency, since its symbol is read here without
// a test.
void showReport(TarnwickScreenState& state, QWidget* context) {
    auto view = std::make_shared<ReportView>();
    view->today = state.now.date();
    view->symbol = state.data().defaultCurrency->symbol;
    view->period = presetPeriod(0, view->today);
    const bool en = state.isEnglish();

    auto* dialog = new PaperDialog(context, state.dir());
    dialog->setObjectName(QStringLiteral("reportDialog"));
    dialog->setTitle(walletIcon(WalletIcon::Chart, kBrown, 26).pixmap(26, 26),
                     pick(en, QStringLiteral("📊 التقرير المالي"), QStringLiteral("📊 Financial Report")));

    auto* chipRow = new QHBoxLayout;
    chipRow->setSpacing(6);
    for (int i = 0; i < kPresetCount; ++i) {
        auto* chip = new QPushButton(presetLabel(i).in(en), dialog);
        chip->setObjectName(QStringLiteral("reportChip%1").arg(i));
        chip->setCursor(Qt::PointingHandCursor);
        view->chips << chip;
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    dialog->body()->addLayout(chipRow);
    view->periodLabel = new QLabel(dialog);
    view->periodLabel->setObjectName(QStringLiteral("reportPeriod"));
    view->periodLabel->setStyleSheet(paletteSheet(QStringLiteral("color: @mutedInk;")));
    dialog->body()->addWidget(view->periodLabel);
    view->contentSlot = new QVBoxLayout;
    view->contentSlot->setContentsMargins(0, 0, 0, 0);
    dialog->body()->addLayout(view->contentSlot);

    QPushButton* done =
        named(dialog->addButton(filledButton(pick(en, QStringLiteral("تم"), QStringLiteral("Done")), kBrown, dialog)),
              QStringLiteral("reportDone"));
    QObject::connect(done, &QPushButton::clicked, dialog, &PaperDialog::accept);

    QPointer<TarnwickScreenState> guard(&state);
    QPointer<QWidget> opener(context);
    // Shares ownership of the view, which keeps it alive for the handlers after this function
    // returns. It does nothing once the screen is gone.
    auto redraw = [guard, dialog, view, opener] {
        if (guard)
            fillContent(*guard, dialog, *view, opener);
    };
    for (int i = 0; i < kPresetCount; ++i) {
        QObject::connect(view->chips[i], &QPushButton::clicked, dialog, [guard, dialog, view, redraw, i, en] {
            // A preset takes effect at once. The custom chip first asks for a range, so the period
            // and highlight change only in the picker's callback.
            if (i != kCustomPreset) {
                view->chip = i;
                view->period = presetPeriod(i, view->today);
                redraw();
                return;
            }
            // The picker starts from the period now shown, so a preset can serve as the starting
            // point for a custom range.
            pickDayRange(dialog, en, {view->period.from, view->period.to}, kCustomFirstDay, kCustomLastDay,
                         [view, redraw](std::optional<DayRange> range) {
                             if (!range)
                                 return; // cancelled: the period and the chosen chip stay
                             view->chip = kCustomPreset;
                             view->period = {range->from, range->to};
                             redraw();
                         });
        });
    }
    // Follows edits made while the report is open; the period and chip stay, and the figures are
    // computed again.
    QObject::connect(&state, &TarnwickScreenState::changed, dialog, redraw);

    // Drawn before opening, because the period line, the chip styles and the content are all set
    // by this call.
    fillContent(state, dialog, *view, context);
    dialog->open();
    done->setFocus();
}

} // namespace wallet::ui
