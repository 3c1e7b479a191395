#pragma once

#include <QColor>
#include <QIcon>
#include <QRect>

class QPainter;

namespace wallet {

// The wallet's line icons, drawn with the painter so they look the same on every system.
enum class WalletIcon { Swap, Repeat, UpCircle, DownCircle, Minus, Plus, Exchange, Refresh, Chart };

void paintWalletIcon(QPainter& painter, WalletIcon icon, const QRectF& box, const QColor& color);
QIcon walletIcon(WalletIcon icon, const QColor& color, int size = 20);

} // namespace wallet
