#!/bin/bash
# The layers of src/ use only those below them: core < platform < engine < the front ends (cli, the
# command line; web, the browser page's engine; python, the Python module), which use nothing of
# each other, nothing of the core, and of the engine only its front door (engine/hexnote.h) and
# what that names, which shows nothing of the core or the platform. The core holds no threads,
# files or system headers, and only src/platform speaks of Windows. The unit tests mirror the tree.
set -u
cd "${1:?usage: layers.sh SOURCE_DIR}/src" || exit 2
failed=0
complain() { echo "$1"; failed=1; }

rank() { case "$1" in core) echo 0 ;; platform) echo 1 ;; engine) echo 2 ;; cli | web | python) echo 3 ;; *) echo 9 ;; esac; }

# The front door and the engine headers it includes, and they include, and so on.
door=" engine/hexnote.h "
for _ in 1 2 3 4 5; do
  for header in $door; do
    for included in $(sed -n 's/^#include "\(engine\/[^"]*\)".*/\1/p' "$header"); do
      [[ "$door" == *" $included "* ]] || door="$door$included "
    done
  done
done

# The door is self-contained: it shows nothing of the core or the platform.
for header in $door; do
  grep -nE '^#include "(core|platform)/' "$header" && complain "$header: the front door shows the engine's insides"
done

for file in $(find . -name '*.h' -o -name '*.cpp' | sed 's#^\./##' | sort); do
  layer=${file%%/*}
  [ "$(rank "$layer")" = 9 ] && complain "$file: outside the layers"
  while read -r included; do
    used=${included%%/*}
    [ "$(rank "$used")" -gt "$(rank "$layer")" ] && complain "$file: includes $included, a layer above"
    [ "$(rank "$used")" = 3 ] && [ "$used" != "$layer" ] && complain "$file: includes $included, another front end"
    [ "$(rank "$layer")" = 3 ] && [ "$used" = engine ] && [[ "$door" != *" $included "* ]] &&
      complain "$file: includes $included, which is inside the engine: a front end uses its front door"
    [ "$(rank "$layer")" = 3 ] && [ "$used" = core ] &&
      complain "$file: includes $included, of the core: a front end uses the engine's front door"
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done

banned='thread|mutex|condition_variable|future|atomic|cstdio|stdio\.h|fstream|iostream|unistd\.h|fcntl\.h|sys/.*|windows\.h|io\.h|pthread\.h|signal\.h|csignal|termios\.h'
grep -nE "^#include <($banned)>" -r core && complain "core: includes threads, files or the system"
grep -rn "_WIN32" --include='*.h' --include='*.cpp' core engine cli web python 2>/dev/null &&
  complain "_WIN32 outside src/platform"
grep -rnE "\b(sigaction|signal|pthread_sigmask|sigprocmask)\(" core engine web python 2>/dev/null &&
  complain "signal policy outside src/cli and src/platform"
# The unit tests mirror src/: each tests/LAYER/.../NAME_test.cpp is the test of src/LAYER/.../NAME.
for test in $(cd ../tests && find core platform engine -name '*_test.cpp' | sort); do
  module=${test%_test.cpp}
  [ -f "$module.cpp" ] || [ -f "$module.h" ] || complain "tests/$test: no module src/$module"
done
exit $failed
