#include "QX_Animation.h"

#include "FilmStrip.h"

QX_Animation::QX_Animation (const juce::Image& strip, int frames)
    : filmStrip (strip),
      numFrames (juce::jmax (1, frames)),
      frameWidth (velquor::filmstrip::frameWidth (strip)),
      frameHeight (velquor::filmstrip::frameHeight (strip, numFrames))
{
    setWantsKeyboardFocus (true);
}

QX_Animation::~QX_Animation() = default;

// The slider's own handlers would let the mouse move the value; an indicator shows, it is not played.
void QX_Animation::mouseDown (const juce::MouseEvent&) {}
void QX_Animation::mouseDrag (const juce::MouseEvent&) {}
void QX_Animation::mouseUp (const juce::MouseEvent&) {}

// Swallowed rather than passed to the parent, which would scroll whatever lies behind the face.
void QX_Animation::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}

void QX_Animation::paint (juce::Graphics& g)
{
    velquor::filmstrip::drawFrame (g, filmStrip, velquor::filmstrip::frameIndex (*this, numFrames), frameWidth,
                                   frameHeight, getLocalBounds());
}

// The framework slider steps its value with the arrow keys; an indicator takes no input at all.
bool QX_Animation::keyPressed (const juce::KeyPress&)
{
    return false;
}
