#!/bin/sh
# Runs the PCX interop check with the system Python, the one that has Pillow.
if [ ! -x /usr/bin/python3 ]; then
  echo "FAIL: /usr/bin/python3 is missing: install the Debian package python3-pil"
  exit 1
fi
exec /usr/bin/python3 "$(dirname "$0")/pcx_interop.py" "$@"
