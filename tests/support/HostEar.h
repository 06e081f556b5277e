#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What the host hears of a processor, in order: "begin DIST", "DIST 0.2500", "end DIST".
struct HostEar : juce::AudioProcessorListener
{
    explicit HostEar (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostEar() override { processor.removeListener (this); }

    juce::String idOf (int index) const
    {
        return dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index])->paramID;
    }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        heard.add (idOf (index) + " " + juce::String (value, 4));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        heard.add ("begin " + idOf (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        heard.add ("end " + idOf (index));
    }

    juce::String all() const { return heard.joinIntoString (", "); }
    int count (const juce::String& prefix) const
    {
        int n = 0;
        for (const auto& h : heard)
            n += h.startsWith (prefix) ? 1 : 0;
        return n;
    }

    juce::AudioProcessor& processor;
    juce::StringArray heard;
};
