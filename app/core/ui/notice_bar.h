#pragma once

#include "core/notice_tone.h"

#include <QWidget>

class QLabel;
class QTimer;

// The one message bar of a window: a short text at the bottom, over everything else, coloured by its tone, gone
// after a few seconds and replaced by the next notice. Warnings about refused input carry a red accent along the
// reading start; the other tones fill the bar with their colour.
class NoticeBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int visibleMs = 3500;
    static NoticeBar* show(QWidget* context, const QString& text, NoticeTone tone, Qt::LayoutDirection direction,
                           int shownMs = visibleMs);
    QString text() const;
    NoticeTone tone() const { return tone_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit NoticeBar(QWidget* window);
    void place();

    QLabel* icon_;
    QLabel* label_;
    QTimer* hideTimer_;
    NoticeTone tone_ = NoticeTone::Plain;
};
