#include "QX_Knob.h"

#include "FilmStrip.h"

namespace velquor
{
QX_Knob::QX_Knob (const juce::Image& strip, int frames)
    : filmStrip (strip),
      numFrames (juce::jmax (1, frames)),
      frameWidth (filmstrip::frameWidth (strip)),
      frameHeight (filmstrip::frameHeight (strip, numFrames))
{
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setWantsKeyboardFocus (true);
}

QX_Knob::~QX_Knob()
{
    // A menu left open (this editor's or another's) would call back into widgets being torn down.
    juce::PopupMenu::dismissAllActiveMenus();
}

void QX_Knob::paint (juce::Graphics& g)
{
    filmstrip::drawFrame (g, filmStrip, filmstrip::frameIndex (*this, numFrames), frameWidth, frameHeight,
                          getLocalBounds());
}

// The framework slider steps its value with the arrow keys; here they belong to the host.
bool QX_Knob::keyPressed (const juce::KeyPress&)
{
    return false;
}
} // namespace velquor
