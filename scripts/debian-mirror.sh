#!/usr/bin/env bash
# Prints the Debian archive address this machine's apt is configured with (not
# the security archive), or nothing when none is configured.
set -euo pipefail
for f in /etc/apt/sources.list.d/*.sources; do
	[ -f "$f" ] || continue
	uri=$(awk 'BEGIN{RS="";FS="\n"} /Types:[^\n]*deb/ && !/security/ {
		for (i = 1; i <= NF; i++) if ($i ~ /^URIs:/) { split($i, a, " "); print a[2]; exit } }' "$f")
	if [ -n "$uri" ]; then
		echo "$uri"
		exit 0
	fi
done
if [ -f /etc/apt/sources.list ]; then
	awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' \
		/etc/apt/sources.list
fi
