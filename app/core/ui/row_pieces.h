#pragma once

#include <QRectF>

#include <functional>

class QPainter;

// Qt's raster engine hands a fill of about a hundred spans or more to its thread pool in pieces and waits for them.
// A tall shape gives two or three spans a row (more where its edges are smoothed), so filling it whole wakes the
// pool's threads several times, which costs far more than the few pixels of a small widget. fillInRowPieces calls
// fill once for each piece of area at most 30 device rows high, clipped to that piece, so that each fill stays
// under the size the engine splits and is done on the calling thread.
//
// Filling a shape piece by piece gives the same pixels as filling it whole: the engine computes each pixel's cover
// from the shape's edges within that pixel's row, and a clip along whole device rows only chooses which rows are
// written. That holds for fills (and strokes the engine fills as outlines), not for hairline strokes, whose lines
// start again at a clip's edge: draw those outside fill. Where whole logical rows do not fall on whole device rows
// (a fractional device pixel ratio, a painter moved by part of a pixel, rotated or sheared), fill is called once,
// unclipped.
void fillInRowPieces(QPainter& painter, const QRectF& area, const std::function<void()>& fill);
