#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the programs need.
# Idempotent: apt-get skips what is already there.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config clang libclang-rt-14-dev ccache
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  zlib1g-dev libfreetype-dev libfontconfig-dev libjpeg62-turbo-dev
  libjbig2dec0-dev libcurl4-openssl-dev libssl-dev qt6-base-dev
  # the pro engine: canvas, JPEG 2000, TIFF, XMP, colour profiles
  libcairo2-dev libopenjp2-7-dev libtiff-dev libxml2-dev liblcms2-dev
  # fonts the writer measures with (Windows names map onto these)
  fonts-liberation fonts-dejavu-core
  # peers and fixture makers used by the tests
  qpdf mupdf-tools poppler-utils img2pdf ghostscript libtiff-tools libjpeg-turbo-progs unzip jbig2dec groff-base
  libreoffice-writer-nogui libreoffice-draw-nogui python3 xvfb xauth
  libopenjp2-tools pngcheck
  # peak memory of a benchmark's runs (bench/costly_pages.py)
  time
  # sources of the pro engine's generated tables (data/)
  python3-fonttools python3-reportlab poppler-data
  # (poppler-data is also the free engine's CMap folder: predefined CMaps and their Unicode companions)
  # the standard fonts as Type 1 and CFF, which the font-kind fixtures are drawn in
  fonts-urw-base35
  # a Japanese TrueType font, embedded as a CID font by the CJK text fixtures
  fonts-ipafont-gothic
  # Chinese and Korean faces: the pro engine draws the Adobe-GB1, -CNS1 and
  # -Korea1 collections' fonts that are not embedded in them, as pdftoppm does
  # (no family of them sorts before C059, which the free engine falls back on)
  fonts-cwtex-ming fonts-unfonts-core
  # a simplified Chinese face for Adobe-GB1, whose characters the traditional
  # face lacks; it covers neither Japanese nor Korean, so their faces stay. It
  # sorts before C059 but writes no Latin, which the free engine's fallback asks
  fonts-arphic-gbsn00lp
  # locale sources: a test compiles a decimal-comma locale with localedef
  locales
  # the screenshot script: keys typed into the real window, and the window captured
  xdotool imagemagick
)

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
