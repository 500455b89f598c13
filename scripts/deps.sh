#!/bin/sh
# Installs the Debian packages the build and the tests need (run as root).
set -e
need=""
for p in cmake g++ make pkg-config python3 libgmp-dev libgtest-dev libsdl2-dev libpng-dev libedit-dev xvfb groff-base; do
  dpkg -s "$p" >/dev/null 2>&1 || need="$need $p"
done
dpkg -s xauth >/dev/null 2>&1 || need="$need xauth"  # xvfb-run needs it for the window test
if [ -n "$need" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages:$need (run as root to install them)" >&2
  else
    apt-get update -q >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q $need >/dev/null
  fi
fi
