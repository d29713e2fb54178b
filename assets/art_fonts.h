#pragma once

#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>

// All lettering is Liberation Sans. Arrows, the decimal point and the
// title-bar pictures are drawn as shapes, so only this one font matters.
QFont ArtFont(qreal pixelSize, bool bold);

// Empty when the font database really supplies Liberation Sans in regular and
// bold; otherwise says what it substituted. A substitute would change every
// legend silently, so the generator refuses to draw with one.
QString ArtFontProblem();

// The outline of text set in font, with its baseline starting at (0, 0).
QPainterPath TextOutline(const QString& text, const QFont& font);

// Moves path so that its bounding box is centred on centre, rounded to whole
// pixels so that vertical and horizontal stems stay crisp.
QPainterPath CentredOn(const QPainterPath& path, QPointF centre);

// Scales and moves path so that its bounding box fills box exactly.
QPainterPath FittedInto(const QPainterPath& path, const QRectF& box);
