#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# Quiet and idempotent: does nothing when all packages are already present.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config git clang-format
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # engine core
  zlib1g-dev libminizip-dev libplist-dev libxxhash-dev
  # platform: window, input, OpenGL ES 2.0 over EGL on Mesa
  libsdl2-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri xvfb xauth
  # image decoders
  libpng-dev libjpeg62-turbo-dev libtiff-dev libwebp-dev
  # navigation meshes
  librecast-dev
  # text: FreeType faces, system fonts through fontconfig, free fonts
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra fonts-liberation2 fonts-wqy-microhei
  # sound: OpenAL Soft and MP3 decoding
  libopenal-dev libmpg123-dev
  # network: HTTP(S) and JSON
  libcurl4-openssl-dev nlohmann-json3-dev openssl
  # the widget kit's video player: decoding, and the test's encoder (theora in ogg, made with gst-launch)
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-tools
  # the widget kit's web view
  libwebkit2gtk-4.0-dev
  # the game's physics
  libbox2d-dev
  # the backend for tests and local play: PostgreSQL and Parse Server on Node.js
  postgresql curl nodejs
  # several backend instances behind a load balancer (scripts/backend.sh start DIR N)
  haproxy
  # resource generators (art, fonts, sounds)
  python3 python3-pil python3-fonttools python3-cairo sox libsox-fmt-mp3 lame
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -ne 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The backend's own packages (Parse Server), pinned in server/package.json.
if [ ! -d server/node_modules/parse-server ] || [ ! -d server/node_modules/@parse/s3-files-adapter ] \
   || [ ! -d server/node_modules/s3rver ]; then
  (cd server && npm install --silent --no-audit --no-fund >/dev/null)
fi
