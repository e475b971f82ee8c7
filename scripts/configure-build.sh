# Sourced by the scripts that build in build/: one configuration for all of them, so the
# second command (test.sh) finds what the first (run-vorix.sh) compiled and builds only the
# rest. Warnings are errors in both; VORIX_WERROR=OFF in the environment turns that off for
# a compiler newer than the tree's (then for every script alike, so nothing is rebuilt).
configure_build() {
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVORIX_WERROR="${VORIX_WERROR:-ON}" >/dev/null
}
