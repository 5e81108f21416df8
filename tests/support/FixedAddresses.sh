#!/bin/sh
# Runs a program with address-space randomisation off where the system allows it: ThreadSanitizer
# of GCC 12 cannot map its shadow memory under the stronger randomisation of recent kernels.
if setarch -R true 2>/dev/null; then
    exec setarch -R "$@"
fi
exec "$@"
