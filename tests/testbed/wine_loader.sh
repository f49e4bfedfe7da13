# Sourced wherever the project runs the machine's own Wine: sets qvx_wine, its 64-bit loader, by
# path. Debian's /usr/bin/wine, and wineboot, msiexec and the other launchers that go through it,
# take the 32-bit loader whenever the package wine32 is installed, and these kernels refuse 32-bit
# programs. Started by path, the 64-bit loader starts every Windows process of the prefix with
# itself. The wineserver needs no such care: Debian's script prefers the 64-bit one already.
# QVX_WINE names another 64-bit loader.
qvx_wine=${QVX_WINE:-/usr/lib/wine/wine64}
if [[ ! -x $qvx_wine ]]; then
  echo "$(basename "$0"): no 64-bit Wine loader at $qvx_wine: run tools/setup.sh as root" >&2
  exit 2
fi
