#pragma once

#include "core/ui/paper_theme.h"
#include "core/ui/static_texts.h"

#include <QStringList>
#include <QWidget>

#include <vector>

struct AppointmentItem;

// The 24 hour rows of the schedule page, painted: the row label (always left-to-right) and the day's
// appointments of that hour as chips side by side. Each row is exactly one ruled line high.
class HourListView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 36;
    static constexpr int labelWidth = 72;

    struct Chip {
        AppointmentItem* item = nullptr;
        bool paidReminder = false;
    };

    explicit HourListView(QWidget* parent = nullptr);
    void setContent(const QStringList& labels, std::vector<std::vector<Chip>> chips, const QString& quickSlot,
                    const PaperTheme& theme, Qt::LayoutDirection direction);

    const QStringList& slotLabels() const { return slots_; }
    const std::vector<Chip>& chipsOf(int row) const { return chips_[std::size_t(row)]; }
    QRect rowRect(int row) const;
    QRect chipRect(int row, int index) const;
    // What a chip shows: the time and the title ("✅ " + title for a paid reminder).
    static QString chipTime(const AppointmentItem& item);
    static QString chipTitle(const Chip& chip);

signals:
    void rowClicked(int row);
    void chipClicked(int row, int index, const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::pair<int, int> hit(const QPoint& pos) const; // row, chip (-1 outside the chips)
    QRect mirrored(const QRect& ltr, const QRect& within) const;

    QStringList slots_;
    std::vector<std::vector<Chip>> chips_;
    QString quickSlot_;
    PaperTheme theme_;
    Qt::LayoutDirection direction_ = Qt::RightToLeft;
    std::pair<int, int> pressed_{-1, -1};
    StaticTexts texts_;
};

// The colour of an appointment level's dot: teal, amber, red.
QColor levelColour(int level);
