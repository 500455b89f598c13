#!/bin/sh
# Installs the Debian packages the fuzz targets need (run as root).
set -e
need=""
for p in clang libfuzzer-14-dev; do
  dpkg -s "$p" >/dev/null 2>&1 || need="$need $p"
done
if [ -n "$need" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages:$need (run as root to install them)" >&2
    exit 1
  fi
  apt-get update -q >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q $need >/dev/null
fi
