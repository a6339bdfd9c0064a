#!/bin/bash
# The layers of src/ use only those below them: core < platform < engine < the front ends (cli, the
# command line; web, the browser page's engine), which use nothing of each other. The core holds
# no threads, files or system headers, and only src/platform speaks of Windows.
set -u
cd "${1:?usage: layers.sh SOURCE_DIR}/src" || exit 2
failed=0
complain() { echo "$1"; failed=1; }

rank() { case "$1" in core) echo 0 ;; platform) echo 1 ;; engine) echo 2 ;; cli | web) echo 3 ;; *) echo 9 ;; esac; }

for file in $(find . -name '*.h' -o -name '*.cpp' | sed 's#^\./##' | sort); do
  layer=${file%%/*}
  [ "$(rank "$layer")" = 9 ] && complain "$file: outside the layers"
  while read -r included; do
    used=${included%%/*}
    [ "$(rank "$used")" -gt "$(rank "$layer")" ] && complain "$file: includes $included, a layer above"
    [ "$(rank "$used")" = 3 ] && [ "$used" != "$layer" ] && complain "$file: includes $included, another front end"
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done

banned='thread|mutex|condition_variable|future|atomic|cstdio|stdio\.h|fstream|iostream|unistd\.h|fcntl\.h|sys/.*|windows\.h|io\.h|pthread\.h|signal\.h|csignal|termios\.h'
grep -nE "^#include <($banned)>" -r core && complain "core: includes threads, files or the system"
grep -rn "_WIN32" --include='*.h' --include='*.cpp' core engine cli web && complain "_WIN32 outside src/platform"
grep -rnE "\b(sigaction|signal|pthread_sigmask|sigprocmask)\(" core engine web &&
  complain "signal policy outside src/cli and src/platform"
exit $failed
