#!/usr/bin/env bash
# Writes the registry stand-in that both editions read at start-up: the
# "Version" and "Website" values of the free and the pro edition.
#
# Settings (environment):
#   ORVANDEL_REGISTRY       the file to write (default /etc/orvandel/registry.reg)
#   ORVANDEL_WEBSITE_HOST   host of the web site (default www.orvandel.example)
#   ORVANDEL_FREE_VERSION   default 1.5
#   ORVANDEL_PRO_VERSION    default 2.3
set -euo pipefail

registry=${ORVANDEL_REGISTRY:-/etc/orvandel/registry.reg}
host=${ORVANDEL_WEBSITE_HOST:-www.orvandel.example}
free_version=${ORVANDEL_FREE_VERSION:-1.5}
pro_version=${ORVANDEL_PRO_VERSION:-2.3}

# A value as a quoted .reg string: backslash and double quote are escaped.
reg_string() {
  local value=${1//\\/\\\\}
  printf '"%s"' "${value//\"/\\\"}"
}

product_key() {
  local product=$1 version=$2
  printf '[HKEY_LOCAL_MACHINE\\Software\\Velmora\\%s]\n' "$product"
  printf '"Version"=%s\n' "$(reg_string "$version")"
  printf '"Website"=%s\n\n' "$(reg_string "http://$host/")"
}

mkdir -p "$(dirname "$registry")"
# Written beside the target and moved in place, so a reader never sees half a file.
tmp=$(mktemp "$registry.XXXXXX")
trap 'rm -f "$tmp"' EXIT
{
  printf 'REGEDIT4\n\n'
  product_key "Free Orvandel" "$free_version"
  product_key "Quenzor Orvandel Pro" "$pro_version"
} >"$tmp"
chmod 644 "$tmp"
mv "$tmp" "$registry"
trap - EXIT
