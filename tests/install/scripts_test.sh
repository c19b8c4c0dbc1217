#!/usr/bin/env bash
# The README's scripts on a machine that lacks packages, with apt-get, sudo, id, dpkg-query and
# cmake replaced by stand-ins that log their calls and print to standard output as the real ones
# do: what apt prints goes to standard error, apt-get runs without sudo as root and through sudo
# otherwise, and scripts/run-example.sh prints corvelimport's output and nothing else.
#   bash scripts_test.sh CORVELIMPORT SOURCE_DIR
set -uo pipefail
corvelimport="$1"
source_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A root with the scripts and, as its build tree's program, the corvelimport under test.
mkdir -p "$work/root/scripts" "$work/root/build/bin" "$work/bin"
cp "$source_dir/scripts/run-example.sh" "$source_dir/scripts/install-deps.sh" "$work/root/scripts/"
ln -s "$corvelimport" "$work/root/build/bin/corvelimport"
for tool in bash grep env cat dirname; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
stand_in() {
  printf '#!%s\n%s\n' "$(command -v bash)" "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}
log="$work/calls"
stand_in dpkg-query 'if [ -n "${INSTALLED:-}" ]; then echo "install ok installed"; else exit 1; fi'
stand_in apt-get "echo \"apt-get \$*\" >>'$log'; echo 'Reading package lists... Done'"
stand_in id 'echo "$FAKE_UID"'
stand_in cmake "echo \"cmake \$*\" >>'$log'; echo '-- Configuring done'"
stand_in nproc 'echo 2'
stand_in_sudo() { stand_in sudo "echo \"sudo \$*\" >>'$log'; exec \"\$@\""; }

# Runs install-deps.sh as user FAKE_UID ($1), with or without sudo ($2); sets out, err, rc, calls.
install_deps() {
  rm -f "$log" "$work/bin/sudo"
  [ "$2" = sudo ] && stand_in_sudo
  out="$(FAKE_UID="$1" INSTALLED="${3:-}" PATH="$work/bin" bash "$work/root/scripts/install-deps.sh" 2>"$work/err")"
  rc=$?
  err="$(cat "$work/err")"
  calls="$(cat "$log" 2>/dev/null)"
}

# One case of install-deps.sh: uid, sudo or nosudo, what its calls must hold, what they must not.
apt_case() {
  install_deps "$1" "$2"
  local what="uid $1 with $2"
  [ "$rc" -eq 0 ] || fail "$what: exit $rc: $err"
  [ -z "$out" ] || fail "$what: standard output: $out"
  [[ "$err" == *"Reading package lists"* ]] || fail "$what: apt's output is not on standard error: $err"
  [[ "$calls" == *"$3"* ]] || fail "$what: no '$3' in: $calls"
  [[ "$calls" != *"$4"* ]] || fail "$what: '$4' in: $calls"
}
apt_case 0 sudo "apt-get install" "sudo"
apt_case 0 nosudo "apt-get install" "sudo"
apt_case 1000 sudo "sudo env DEBIAN_FRONTEND=noninteractive apt-get install" "no call without sudo"
[[ "$calls" == *"sudo apt-get update"* ]] || fail "uid 1000 with sudo: no 'sudo apt-get update' in: $calls"

# Not root and no sudo: the packages to install are named and apt is not called.
install_deps 1000 nosudo
[ "$rc" -eq 1 ] || fail "uid 1000 without sudo: exit $rc"
[[ "$err" == *"not root and no sudo: install these packages as root: build-essential"* ]] ||
  fail "uid 1000 without sudo: $err"
[ -z "$calls" ] || fail "uid 1000 without sudo: called $calls"

# Nothing missing: nothing called, nothing printed.
install_deps 0 nosudo yes
[ "$rc" -eq 0 ] && [ -z "$out$err$calls" ] || fail "with every package: exit $rc, said $out$err, called $calls"

# run-example.sh: its standard output is corvelimport's own, in the caller's folder.
mkdir -p "$work/caller"
expected="$(cd "$source_dir" && "$corvelimport" --json -q)"
rm -f "$log"
got="$(cd "$source_dir" && FAKE_UID=0 PATH="$work/bin" bash "$work/root/scripts/run-example.sh" --json -q 2>"$work/err")"
rc=$?
[ "$rc" -eq 0 ] || fail "run-example.sh --json: exit $rc: $(cat "$work/err")"
[ "$got" = "$expected" ] || fail "run-example.sh --json printed other than corvelimport --json: ${got:0:300}"
grep -q "Reading package lists" "$work/err" || fail "run-example.sh: apt's output is not on standard error"
grep -q "cmake --build" "$log" || fail "run-example.sh did not build: $(cat "$log")"
# Relative paths are the caller's.
cp "$source_dir/examples/network.xlsx" "$work/caller/mine.xlsx"
got="$(cd "$work/caller" && FAKE_UID=0 PATH="$work/bin" bash "$work/root/scripts/run-example.sh" workbook mine.xlsx -q --json 2>/dev/null)"
[[ "$got" == *'"file":"mine.xlsx"'* ]] || fail "run-example.sh workbook mine.xlsx: ${got:0:300}"

if [ "$failures" -ne 0 ]; then
  echo "scripts test: $failures failed"
  exit 1
fi
echo "scripts test: install-deps.sh and run-example.sh as root, with and without sudo"
