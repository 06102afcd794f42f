#!/usr/bin/env python3
"""Writes httpdates.txt: instants (unsigned 32-bit seconds since 1970 UTC)
and their HTTP dates in the three forms, as GNU date writes them.

Each line: seconds|RFC 1123|RFC 850|asctime. The instants are a fixed set of
edges and pseudo-random picks over the whole 32-bit range (seeded, so that
the file is reproducible); GNU date does the calendar work."""
import os
import random
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
FORMAT = "+%s|%a, %d %b %Y %H:%M:%S GMT|%A, %d-%b-%y %H:%M:%S GMT|%a %b %e %H:%M:%S %Y"

edges = [1, 59, 86399, 86400, 68169599, 784111777, 946684799, 946684800,
         951782400, 951868799, 978307200, 2147483647, 2147483648, 2208988800,
         3155673599, 3155673600, 4107542399, 4107542400, 4294967295]
rng = random.Random(20261221)
picks = [rng.randrange(1, 2**32) for _ in range(3000)]
# Dense around the 2038 boundary and the non-leap year 2100.
picks += [2147483648 + rng.randrange(-10**7, 10**7) for _ in range(100)]
picks += [4107542400 + rng.randrange(-10**7, 10**7) for _ in range(100)]

stamps = "".join("@%d\n" % t for t in edges + picks)
env = dict(os.environ, LC_ALL="C", TZ="UTC")
out = subprocess.run(["date", "-u", "-f", "-", FORMAT], input=stamps, env=env,
                     capture_output=True, text=True, check=True).stdout
with open(os.path.join(HERE, "httpdates.txt"), "w") as f:
    f.write(out)
