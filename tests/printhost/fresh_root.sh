# Set-up shared by the printhost command tests, sourced after they have set
# printhost: a temporary folder $tmp (removed on exit) and an empty platform
# root in it that every printhost call of the test uses (PRINTHOST_ROOT).
fresh_root() {
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  export PRINTHOST_ROOT=$tmp/root
  "$printhost" init >/dev/null
}
