#!/bin/sh
# lv2_validate on the bundle the UI tests use: the build's own bundle when it has
# its DSP binary, the stand-in bundle otherwise (its manifest and the real ui.ttl).
set -eu
build=$1 stub=$2
bundle=$stub
if [ -r "$build/QV-DelayTX.lv2/qv-delaytx-dsp.so" ] && [ -r "$build/QV-DelayTX.lv2/manifest.ttl" ]; then
  bundle=$build/QV-DelayTX.lv2
fi
command -v lv2_validate >/dev/null || { echo "lv2_validate missing (lv2-dev, sordi)"; exit 1; }
echo "validating $bundle"
exec lv2_validate "$bundle"/*.ttl
