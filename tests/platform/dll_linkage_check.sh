#!/usr/bin/env bash
# Checks how QuorvixLog.dll links, from its PE tables and the client programs'
# code (Windows build only, run on the build machine):
#   - the DLL exports exactly the functions of the export list (read from the
#     public header at configure time);
#   - the DLL imports KERNEL32.dll, msvcrt.dll and WS2_32.dll only, the client programs
#     system DLLs only (the runtime is linked in statically), and
#     QuorvixLog.dll besides;
#   - the clients call the exports through the import table, as declared with
#     __declspec(dllimport), not through linker-made jump stubs (which they
#     would get if the header had taken them for the library itself).
# usage: dll_linkage_check.sh <objdump> <export list> <QuorvixLog.dll> <client.exe>...
set -uo pipefail
objdump=$1 export_list=$2 dll=$3
shift 3
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Windows' own DLLs; anything else (libstdc++-6.dll, libgcc_s_seh-1.dll,
# libwinpthread-1.dll, ...) would have to be shipped with the DLL.
system_dll='^(kernel32|msvcrt|ntdll|advapi32|user32|ws2_32|shell32|ole32|bcrypt|api-ms-win-[a-z0-9-]+)\.dll$'
# The library itself imports what every process has loaded: a process under
# Win32k lockdown cannot load USER32 or GDI32, so a DLL that imports them
# cannot be loaded there. WS2_32 (Winsock, for the syslog output) is no
# part of Win32k.
library_dll='^(kernel32|msvcrt|ws2_32)\.dll$'

declared=$(sort -u "$export_list")
[ -n "$declared" ] || fail "the export list $export_list is empty"

imports_of() { "$objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p'; }

exports=$("$objdump" -p "$dll" |
  sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort)
[ -n "$exports" ] || fail "$dll exports nothing"
while read -r name; do
  [ -z "$name" ] && continue
  grep -qxF "$name" <<<"$declared" || fail "$dll exports $name, which the header does not declare"
done <<<"$exports"
while read -r name; do
  grep -qxF "$name" <<<"$exports" || fail "$dll does not export $name, which the header declares"
done <<<"$declared"
echo "$dll exports $(wc -l <<<"$exports") functions, the header declares $(wc -l <<<"$declared")"

while read -r imported; do
  grep -qiE "$library_dll" <<<"$imported" || fail "$dll imports $imported (only KERNEL32.dll, msvcrt.dll and WS2_32.dll)"
done < <(imports_of "$dll")

for client in "$@"; do
  while read -r imported; do
    [ "$imported" = QuorvixLog.dll ] && continue
    grep -qiE "$system_dll" <<<"$imported" || fail "$client imports $imported"
  done < <(imports_of "$client")
  imports_of "$client" | grep -qx QuorvixLog.dll || fail "$client does not import QuorvixLog.dll"
  # A direct call or jump to a stub named like an export, from anywhere but
  # the stub itself, means the client did not see dllimport.
  stubs=$("$objdump" -d "$client" | grep -E '^\s+[0-9a-f]+:.*\s(call|jmp)\s+[0-9a-f]+ <QX_LOG_[A-Za-z0-9_]+>')
  [ -z "$stubs" ] || fail "$client calls exports through stubs, not dllimport:"$'\n'"$stubs"
done

[ "$failures" -eq 0 ] || exit 1
echo "linkage as expected"
