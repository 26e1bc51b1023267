#!/usr/bin/env bash
# Renders the app icon at the sizes desktops look for (needs librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
id=com.fernhook.wimbly
for size in 16 24 32 48 64 128 256 512; do
  mkdir -p "hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" wimbly.svg -o "hicolor/${size}x${size}/apps/$id.png"
done
mkdir -p hicolor/scalable/apps
cp wimbly.svg "hicolor/scalable/apps/$id.svg"
