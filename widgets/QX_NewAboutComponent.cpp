#include "QX_NewAboutComponent.h"

namespace velquor
{
namespace
{
// Translucent black: the face stays readable behind the panel.
const juce::Colour dimColour { 0x33000000 };
} // namespace

QX_NewAboutComponent::QX_NewAboutComponent()
{
    panelWidth = 285;
    panelHeight = 340;
    addAndMakeVisible (aboutPanel);
}

QX_NewAboutComponent::~QX_NewAboutComponent() = default;

void QX_NewAboutComponent::paint (juce::Graphics& g)
{
    g.fillAll (dimColour);
}

void QX_NewAboutComponent::resized()
{
    aboutPanel.centreWithSize (panelWidth, panelHeight);
}
} // namespace velquor
