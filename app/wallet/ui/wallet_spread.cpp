// The wallet spread: the wallet page laid over ruled paper.

#include "wallet/ui/wallet_spread.h"

#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/paper_page.h"
#include "wallet/ui/wallet_spread_view.h"

QWidget* makeWalletSpread(TarnwickScreenState& state, QWidget* parent) {
    auto* page = new PaperPage(74, 40, parent);
    page->setObjectName(QStringLiteral("walletPage"));
    page->setContent(new wallet::ui::WalletSpreadView(state, page));
    auto retheme = [&state, page] { page->setTheme(paperTheme(state.data().paperTheme)); };
    // The page is the connection's context, so deleting it ends the calls. The state is captured
    // by reference and must outlive the page. The direct call below gives the first theme without
    // waiting for a change.
    QObject::connect(&state, &TarnwickScreenState::changed, page, retheme);
    retheme();
    return page;
}
