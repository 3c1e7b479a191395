#pragma once

#include <QColor>
#include <QPixmap>

// The line icons of the account screens that the notebook frame does not have: field icons, the copy and
// restore buttons, the laptop of "use without an account" and the cloud states of the sync badge. Drawn with
// the painter on a 24-unit grid, like the frame's icons.
enum class AccountIcon { AtSign, Pin, Badge, Laptop, Copy, Restore, CloudDone, CloudOff, ErrorOutline, SyncArrows };

QPixmap accountIconPixmap(AccountIcon icon, const QColor& color, int size, qreal devicePixelRatio = 2.0);
