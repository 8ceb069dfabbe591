# Sourced by tools/test.sh and the scripts it calls: `stage NAME command...` runs the command and
# notes its wall time in $PRAVELA_STAGE_LOG, which `print_stages` turns into a table. A stage
# that fails is noted as failed, so the table also tells where a failing run spent its time.
# shellcheck shell=bash
stage() {
  local name="$1" started status=0
  shift
  started=$(date +%s)
  "$@" || status=$?
  if [[ -n "${PRAVELA_STAGE_LOG:-}" ]]; then
    printf '%s\t%s\t%s\n' "$name" "$(($(date +%s) - started))" "$([[ $status == 0 ]] && echo ok || echo failed)" \
      >>"$PRAVELA_STAGE_LOG"
  fi
  return "$status"
}

print_stages() {
  [[ -s "${PRAVELA_STAGE_LOG:-}" ]] || return 0
  echo
  echo "Wall time of each stage:"
  awk -F '\t' '{ total += $2; printf "  %-28s %5d s  %2d min %02d s  %s\n", $1, $2, $2 / 60, $2 % 60, $3 }
               END { printf "  %-28s %5d s  %2d min %02d s\n", "all", total, total / 60, total % 60 }' \
    "$PRAVELA_STAGE_LOG"
}
