# Run after JUCE's helper has written the LV2 bundle's description (cmake -DDSP_TTL=... -P): adds
# the plug-in's class and licence, which JUCE 7.0.5's LV2 wrapper does not write. Hosts sort
# plug-ins by the class; the licence lets users and linters see the terms the bundle comes under.
set(plugin_line "\ta lv2:Plugin ;\n")
set(described_line "\ta lv2:Plugin , lv2:AmplifierPlugin ;\n\tdoap:license <${LICENSE_URI}> ;\n")

file(READ "${DSP_TTL}" description)
string(FIND "${description}" "${described_line}" already)
if(already GREATER_EQUAL 0)
    return()
endif()

string(FIND "${description}" "${plugin_line}" at)
if(at LESS 0)
    message(FATAL_ERROR "${DSP_TTL}: no line 'a lv2:Plugin ;' to add the class and licence to")
endif()
string(REPLACE "${plugin_line}" "${described_line}" description "${description}")
file(WRITE "${DSP_TTL}" "${description}")
