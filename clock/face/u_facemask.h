// The see-through parts of the face: the clock window cuts out every key-coloured pixel, so
// its corners show the desktop without a compositor.
#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

namespace kw {

// Brings mask (one bit per pixel of buffer, set where the pixel is the key colour, as
// QImage::createMaskFromColor makes it) up to date with buffer. Only the pixels in changed are
// looked at; all of them when changed is empty or the size differs. An empty buffer gives a
// mask of one cut-out pixel. True when a bit changed.
bool UpdateFaceMask(const QImage& buffer, const QRect& changed, QImage& mask);

// The part of the window that shows: the pixels whose bit in mask is clear. The region Qt
// makes from a bitmap, made from whole bytes of the mask rather than pixel by pixel.
QRegion FaceRegion(const QImage& mask);

}  // namespace kw
