# Numbers the scripts take from the environment: how many rounds a test runs and the seeds it
# draws from (sourced). tests/common/runCount.h is the same rule for the C++ tests.
#   run_count VARIABLE SETTING BUILT_IN: sets VARIABLE to the rounds SETTING gives, or BUILT_IN when
#     it is unset or empty. Answers 1, and says why naming SETTING, when the value is not a plain
#     decimal number, and under CI (CI=true) when it is below BUILT_IN: no setting turns a test
#     into zero rounds that pass, and none under CI makes it run less than it was written to.
#   setting_number VARIABLE SETTING DEFAULT: the same for a number that is no count (a seed): any
#     decimal number is taken.
# Both set the variable in the caller's shell: call them as they are, not inside $(...).

setting_number() {
  setting_text=$(printenv "$2")
  if [ -z "$setting_text" ]; then
    eval "$1=\$3"
    return 0
  fi
  case $setting_text in
  *[!0-9]*)
    echo "$2=\"$setting_text\" is not a number: refused"
    return 1
    ;;
  esac
  # Leading zeros would read as octal in $((...)); sixteen digits keep within its range.
  setting_text=$(printf '%s' "$setting_text" | sed 's/^0*\(.\)/\1/')
  if [ ${#setting_text} -gt 16 ]; then
    echo "$2=$setting_text is too large a number: refused"
    return 1
  fi
  eval "$1=\$setting_text"
}

run_count() {
  setting_number "$1" "$2" "$3" || return 1
  eval "run_count_value=\$$1"
  if [ "${CI:-}" = true ] && [ "$run_count_value" -lt "$3" ]; then
    echo "$2=$run_count_value is below the test's own count of $3: refused under CI, where a setting may only raise it"
    return 1
  fi
}
