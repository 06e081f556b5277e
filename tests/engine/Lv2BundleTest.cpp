#include <gtest/gtest.h>

#include "engine/ParameterTable.h"

#include <juce_core/juce_core.h>

// The LV2 bundle as a host that no one here wrote reads it.
TEST (Lv2Bundle, UriNameAndPorts)
{
#ifndef TALLOWFEN_LV2_BUNDLE
    GTEST_SKIP() << "plug-in formats not built";
#else
    const juce::File bundle (TALLOWFEN_LV2_BUNDLE);
    ASSERT_TRUE (bundle.getChildFile ("manifest.ttl").existsAsFile());

    const juce::StringArray command { "env", "LV2_PATH=" + bundle.getParentDirectory().getFullPathName(),
                                      "lv2info", TALLOWFEN_LV2_URI };
    juce::ChildProcess lv2info;
    ASSERT_TRUE (lv2info.start (command)) << "lv2info (lilv-utils) is needed";
    const auto report = lv2info.readAllProcessOutput();
    ASSERT_EQ (lv2info.getExitCode(), 0u) << report;

    EXPECT_TRUE (report.startsWith (TALLOWFEN_LV2_URI)) << report;
    EXPECT_FALSE (report.containsIgnoreCase ("error")) << report;
    EXPECT_TRUE (report.contains ("Name:              Tallowfen"));
    // Filed under its class also where the LV2 standard's own core bundle is not installed.
    EXPECT_TRUE (report.contains ("Class:             Distortion Plugin")) << report;
    EXPECT_TRUE (report.contains ("Author:            Corvane"));
    // No e-mail rather than an empty one, which a host shows as a file path.
    EXPECT_FALSE (report.contains ("Author Email:")) << report;
    EXPECT_FALSE (report.contains ("foaf:mbox")) << report;
    EXPECT_TRUE (report.contains ("Has latency:       yes"));

    const auto countOf = [&report] (const juce::String& text) {
        int count = 0;
        for (int at = report.indexOf (text); at >= 0; at = report.indexOf (at + 1, text))
            ++count;
        return count;
    };
    EXPECT_EQ (countOf ("Symbol:      audio_in_"), 2);
    EXPECT_EQ (countOf ("Symbol:      audio_out_"), 2);
    EXPECT_EQ (countOf ("lv2core#AudioPort"), 4);

    // No preset offered: the one program would be listed as one that changes nothing when chosen.
    // lv2info names each preset on a line of its own under "Presets:", up to the next blank line.
    const auto presetsAt = report.indexOf ("Presets:");
    ASSERT_GE (presetsAt, 0) << report;
    const auto presets = report.substring (presetsAt + 8, report.indexOf (presetsAt, "\n\n"));
    EXPECT_TRUE (presets.trim().isEmpty()) << presets;
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    EXPECT_FALSE (manifest.contains ("pset:Preset")) << manifest;
#endif
}

// Hosts automate a float parameter as a ramp; the two-step switches are booleans, which they step.
// The wrapper reports a switch as the float 0 or 1 and takes either type (Lv2HostOrderTest).
TEST (Lv2Bundle, SwitchesAreBooleansAndTheRestFloats)
{
#ifndef TALLOWFEN_LV2_BUNDLE
    GTEST_SKIP() << "plug-in formats not built";
#else
    const auto description = juce::File (TALLOWFEN_LV2_BUNDLE).getChildFile ("dsp.ttl").loadFileAsString();

    for (const auto& spec : parameterTable)
    {
        const auto start = description.indexOf ("plug:" + juce::String (spec.id) + "\n");
        ASSERT_GE (start, 0) << spec.id;
        const auto block = description.substring (start, description.indexOf (start, " .\n"));

        EXPECT_TRUE (block.contains (spec.isSwitch ? "rdfs:range atom:Bool ;" : "rdfs:range atom:Float ;")) << block;
        EXPECT_EQ (block.contains ("lv2:toggled"), spec.isSwitch) << block;
        EXPECT_TRUE (block.contains ("lv2:minimum 0.0 ;") && block.contains ("lv2:maximum 1.0")) << block;
    }
#endif
}
