#pragma once

#include "core/ui/notebook_lines_painter.h"
#include "core/ui/paper_theme.h"

#include <QBrush>
#include <QWidget>

// One page of a spread: the paper colour, the ruled lines, and a content widget laid out over them.
class PaperPage final : public QWidget {
    Q_OBJECT
public:
    PaperPage(double linesTop, double lineSpacing, QWidget* parent = nullptr);
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    void setTheme(const PaperTheme& theme);
    const NotebookLinesPainter& lines() const { return lines_; }
    // Round the right corners (the notebook's outer edge) with the given radius.
    void setRightCornerRadius(double radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NotebookLinesPainter lines_;
    QColor page_;
    QWidget* content_ = nullptr;
    double rightRadius_ = 0;
};

// The fold between two pages: a horizontal shade from the paper through black at 8 % and 12 % back to the paper
// (35 % and 45 % on dark paper).
class FoldStrip final : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripWidth = 24;
    explicit FoldStrip(QWidget* parent = nullptr);
    // The shade's stops from left to right, evenly spaced: paper, the lighter shade, the darker shade, paper.
    static QGradientStops shadeStops(const PaperTheme& theme);
    void setTheme(const PaperTheme& theme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PaperTheme theme_;
};
