// Stand-in wallet spread until the wallet pages exist: the spread's title on ruled paper.

#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/paper_page.h"
#include "core/ui/ui_metrics.h"
#include "wallet/ui/wallet_spread.h"

#include <QLabel>
#include <QVBoxLayout>

QWidget* makeWalletSpread(TarnwickScreenState& state, QWidget* parent) {
    auto* page = new PaperPage(74, 40, parent);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(28, 22, 28, 24);
    auto* title = new QLabel(content);
    title->setFont(sizedFont(title->font(), 21, QFont::Bold));
    layout->addWidget(title);
    // Takes up the height left over, so the title stays at the top.
    layout->addStretch(1);
    page->setContent(content);
    // Sets everything that depends on the theme or the language in one place, used both for the
    // first display and for later changes. One theme value feeds the paper and the title's ink, so
    // the two switch together.
    auto refresh = [&state, page, content, title] {
        const PaperTheme theme = paperTheme(state.data().paperTheme);
        page->setTheme(theme);
        content->setLayoutDirection(state.dir());
        title->setText(state.t(QStringLiteral("المحفظة والحسابات"), QStringLiteral("Wallet & Accounts")));
        title->setStyleSheet(QStringLiteral("color: %1;").arg(theme.ink.name()));
    };
    // Tied to the page, so the connection ends when the page is deleted.
    QObject::connect(&state, &TarnwickScreenState::changed, page, refresh);
    refresh();
    return page;
}
