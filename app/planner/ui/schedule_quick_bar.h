#pragma once

#include <QColor>
#include <QToolButton>
#include <QWidget>

class QLineEdit;

// The three level dots of the quick appointment bar: the chosen one is larger and ringed.
class LevelDots final : public QWidget {
    Q_OBJECT
public:
    explicit LevelDots(QWidget* parent = nullptr);
    void setLevel(int level, bool english);
    int level() const { return level_; }
    QRect dotRect(int level) const;

signals:
    void levelClicked(int level);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override; // tooltips with each level's name

private:
    int level_ = 1;
    bool english_ = false;
};

// A rounded chip with an icon and a text (the date chip and the time chip).
class BarChip final : public QToolButton {
    Q_OBJECT
public:
    explicit BarChip(QWidget* parent = nullptr);
    void setLook(const QIcon& icon, const QString& text, bool dark);
};

// The bar at the bottom of the schedule page: the field, the date chip, the time chip, the level dots and the
// save button, in the language's direction.
class QuickAppointmentBar final : public QWidget {
    Q_OBJECT
public:
    explicit QuickAppointmentBar(QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }
    BarChip* dateChip() const { return date_; }
    BarChip* timeChip() const { return time_; }
    LevelDots* levels() const { return levels_; }
    QToolButton* saveButton() const { return save_; }
    void setLook(bool english, bool dark, const QColor& ink, const QString& dateText, const QString& timeText,
                 int level);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* field_;
    BarChip* date_;
    BarChip* time_;
    LevelDots* levels_;
    QToolButton* save_;
    bool dark_ = false;
    // The look last set (-1: none yet): the same look with another date, time or level changes only those.
    int drawnEnglish_ = -1;
    QColor drawnInk_;
};
