# Shared pieces of the whole-program benchmarks (sourced by export_vs_stock and export_vs_psql).
#
# Each benchmark makes a machine folder for hcon_qdxbkup, runs one export per log kind with the
# trace switch at level 3 to learn the statement it executes, then times our export, the stock
# client's CSV pipeline and the statement alone, several times each, and prints one table.

bench_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bench_top=$(dirname "$bench_here")
bench_build=${HCON_BENCH_BUILD:-$bench_top/build-bench}
bench_bin=$bench_build/bin

# The export window and command-line user of every run: the sample maker's default month.
bench_start=202401010000
bench_end=202401312359
bench_user=ADMIN
bench_password=admin-pass

bench_die() {
  echo "$(basename "$0"): $*" >&2
  exit 1
}

# Checks the tools that every run needs.
bench_require() {
  local tool
  [[ -x /usr/bin/time ]] || bench_die "/usr/bin/time missing (scripts/setup installs it)"
  for tool in "$bench_bin/hcon_qdxbkup" "$bench_bin/hcon_password" "$bench_bin/hcon_sampledb"; do
    [[ -x $tool ]] || bench_die "$tool missing; build first:
  cmake -S $bench_top -B $bench_build -DCMAKE_BUILD_TYPE=Release -DHCON_BUILD_TESTS=OFF
  cmake --build $bench_build -j2"
  done
  for tool in "$@"; do
    command -v "$tool" >/dev/null || bench_die "$tool missing (scripts/setup installs it)"
  done
}

# bench_machine FOLDER SETTINGS_LINES: a fresh machine folder whose drive C: is FOLDER/drive_c,
# with the service key (settings file C:\hcon\db.ini, trace level 3), the trace folder, the
# output folder C:\out and the settings file holding SETTINGS_LINES (one per line).
bench_machine() {
  local machine=$1 settings=$2
  rm -rf "$machine"
  mkdir -p "$machine/dosdevices" "$machine/run" "$machine/drive_c/hcon" "$machine/drive_c/out" \
    "$machine/drive_c/ProgramData/Varnell/Kelvora Wardline"
  ln -s "$machine/drive_c" "$machine/dosdevices/c:"
  cat >"$machine/registry.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\SOFTWARE\Varnell\VKV01Device\Service]
"DBINIPATH"="C:\\hcon\\db.ini"
"TraceLogBK"=dword:00000003
"TRACELOG"="FALSE"
REG
  { printf '[ADO]\r\n'; printf '%s\n' "$settings" | sed 's/$/\r/'; } >"$machine/drive_c/hcon/db.ini"
}

# bench_encode PASSWORD: the stored form of a password.
bench_encode() {
  printf '%s\n' "$1" | "$bench_bin/hcon_password" encode
}

# bench_export MACHINE KIND FILE_NAME [WRAPPER...]: one export of KIND into C:\out\FILE_NAME,
# run under WRAPPER (for example /usr/bin/time) when given; the console output goes to
# MACHINE/console.txt. Returns the exit code of the command (or of the wrapper).
bench_export() {
  local machine=$1 kind=$2 name=$3
  shift 3
  "$@" env LC_ALL=C HCON_ROOT="$machine" "$bench_bin/hcon_qdxbkup" QDXDB "$bench_user" \
    "$bench_password" "$bench_start" "$bench_end" "$kind" "C:\\out\\$name" \
    >"$machine/console.txt" 2>&1
}

# bench_statement MACHINE: the last statement the export traced ("Recordset Open cSQL:[...]").
bench_statement() {
  local trace="$1/drive_c/ProgramData/Varnell/Kelvora Wardline/hcon_qdxbkup.log"
  [[ -f $trace ]] || bench_die "no trace file $trace"
  LC_ALL=C grep -a 'Recordset Open cSQL:\[' "$trace" | tail -n 1 |
    LC_ALL=C sed 's/.*Recordset Open cSQL:\[\(.*\)\][[:space:]]*$/\1/'
}

# bench_time OUT_FILE COMMAND...: runs COMMAND under /usr/bin/time and appends "seconds kB
# user system" to OUT_FILE; fails when COMMAND fails. kB is the largest resident set of the
# command and of the processes it waited for (for a pipeline run by bash: its largest member);
# user and system are the processor seconds of all of them (not of a database server).
bench_time() {
  local out=$1
  shift
  local stamp
  stamp=$(mktemp)
  if ! /usr/bin/time -o "$stamp" -f '%e %M %U %S' "$@"; then
    cat "$stamp" >&2
    rm -f "$stamp"
    return 1
  fi
  tail -n 1 "$stamp" >>"$out"
  rm -f "$stamp"
}

# bench_stats FILE: "best median max_kB cpu_median" of the lines of bench_time in FILE:
# wall seconds, largest resident set, median processor seconds (user + system).
bench_stats() {
  local times memory cpu
  times=$(sort -n -k1,1 "$1" | awk '{ t[NR] = $1 } END {
      mid = int((NR + 1) / 2); m = (NR % 2) ? t[mid] : (t[mid] + t[mid + 1]) / 2
      printf "%.2f %.2f", t[1], m }')
  memory=$(sort -n -k2,2 "$1" | tail -n 1 | awk '{ print $2 }')
  cpu=$(awk '{ print $3 + $4 }' "$1" | sort -n | awk '{ c[NR] = $1 } END {
      mid = int((NR + 1) / 2); m = (NR % 2) ? c[mid] : (c[mid] + c[mid + 1]) / 2
      printf "%.2f", m }')
  echo "$times $memory $cpu"
}

# bench_ratio A B: A / B with two decimals ("-" when B is 0).
bench_ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 == 0) print "-"; else printf "%.2f\n", a / b }'
}

# bench_verdict VALUE LIMIT: "ok" when VALUE <= LIMIT, else "OVER".
bench_verdict() {
  awk -v v="$1" -v l="$2" 'BEGIN { print (v + 0 <= l + 0) ? "ok" : "OVER" }'
}

bench_quiet_note() {
  echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
}
