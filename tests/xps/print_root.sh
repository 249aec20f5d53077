# Set-up shared by the printhost print tests, sourced after they have set
# printhost (and filter, when they bring a test filter): a temporary folder $tmp (removed on exit) with the
# build's fixture jobs linked in as $tmp/fx, a platform root $root with the printer
# "tarvin 6275", and the test filter library copied into its driver folder
# $driver under the name given (with no name, the driver's own pipeline).
setup_print_root() {
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  ln -s "$PRINTHOST_XPS_FIXTURES" "$tmp/fx"
  root="$tmp/root"
  "$printhost" init --root "$root" >/dev/null
  "$printhost" --root "$root" add-printer "tarvin 6275" >/dev/null
  driver="$root/spool/drivers/x64/3"
  if [ $# -gt 0 ]; then cp "$filter" "$driver/$1"; fi
}
