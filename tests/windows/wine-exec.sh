#!/bin/sh
# wine-exec.sh PREFIX PROGRAM [ARG...]: runs a Windows program under Wine in the private
# prefix PREFIX, quietly and without standard input (CTest's emulator).
set -e
prefix=$1
shift
WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all exec wine "$@" </dev/null
