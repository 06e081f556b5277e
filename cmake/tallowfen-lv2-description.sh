#!/bin/sh
# What the framework's turtle writer leaves out of the LV2 bundle's description, or says wrongly,
# mended in the files it has just written.
# Usage: tallowfen-lv2-description.sh BUNDLE_DIR
set -e
bundle=$1

# The writer always gives the maker an e-mail; an empty one reads as the bundle's own path.
for ttl in "$bundle"/*.ttl; do
    sed -i '/foaf:mbox <> ;/d' "$ttl"
done

# Hosts file a plug-in under its class, and lilv names a class only from a definition it has
# read: the LV2 standard's own core bundle is not on a machine where only a host is installed
# (Debian ships it in lv2-dev), so the definition comes along, as the standard states it.
if ! grep -q '^lv2:DistortionPlugin$' "$bundle/manifest.ttl"; then
    cat >>"$bundle/manifest.ttl" <<'EOF'

lv2:DistortionPlugin
	a rdfs:Class ;
	rdfs:subClassOf lv2:Plugin ;
	rdfs:label "Distortion Plugin" .
EOF
fi

# The writer declares every parameter a float, and hosts automate a float as a ramp: a two-step
# switch would flip where the line crosses the middle. A two-step enumeration of 0 and 1 is
# declared a boolean, which hosts step (Ardour makes a toggle of a property from a boolean range
# only; lv2:toggled on a float is not enough). The wrapper takes a boolean or a number from the
# host, and reports the switch as the float 0 or 1: a number, which is what hosts keep of a
# plug-in's report (Ardour keeps floats and drops booleans). tests/formats/Lv2HostOrderTest.cpp
# sends both and reads the reports.
awk '
    BEGIN { RS = "" }
    /\ta lv2:Plugin ;/ && /doap:name/ { sub(/\ta lv2:Plugin ;/, "\ta lv2:Plugin , lv2:DistortionPlugin ;") }
    /\ta lv2:Parameter ;/ && /lv2:portProperty lv2:enumeration/ {
        points = gsub(/rdf:value /, "&")
        if (points == 2 && /rdf:value 0 ;/ && /rdf:value 1 ;/) {
            sub(/rdfs:range atom:Float ;/, "rdfs:range atom:Bool ;")
            sub(/lv2:portProperty lv2:enumeration ;/, "lv2:portProperty lv2:enumeration , lv2:toggled ;")
        }
    }
    { printf "%s%s", (NR > 1 ? "\n\n" : ""), $0 }
    END { print "" }
' "$bundle/dsp.ttl" >"$bundle/dsp.ttl.new"
mv "$bundle/dsp.ttl.new" "$bundle/dsp.ttl"
