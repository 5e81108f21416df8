/*
 * Defines the foot switch as an unnamed image button whose wheel handler does nothing.
 */
#include "QX_ImageButton.h"

namespace velquor
{
QX_ImageButton::QX_ImageButton() : juce::ImageButton (juce::String()) {}

QX_ImageButton::~QX_ImageButton() = default;

void QX_ImageButton::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
} // namespace velquor
