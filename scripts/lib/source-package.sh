# Debian source packages, for libraries built here instead of taken from Debian's binaries.
# Sourced by scripts/deps and scripts/web-deps; needs a deb-src entry (scripts/setup adds one).

# Unpacks the upstream sources of package $1 into $2/NAME-VERSION, once, and prints that folder.
source_package() {
  local name=$1 root=$2 version dir orig
  version=$(apt-cache showsrc "$name" 2>/dev/null | awk '/^Version:/ {print $2; exit}')
  if [ -z "$version" ]; then
    echo "no source package '$name' (is there a deb-src entry? run scripts/setup)" >&2
    return 1
  fi
  dir=$root/$name-$version
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" "$root/get-$name"
    mkdir -p "$root/get-$name"
    if ! (cd "$root/get-$name" && apt-get source -q --download-only "$name=$version" >&2); then
      echo "cannot download the source package '$name'" >&2
      return 1
    fi
    # The upstream tarball is enough: Debian's patches are packaging and would need their tools.
    orig=$(ls "$root/get-$name"/*.orig.tar.* | grep -v -- '-www' | head -n1)
    mkdir -p "$dir"
    if ! tar xf "$orig" -C "$dir" --strip-components=1; then
      echo "cannot unpack $orig" >&2
      return 1
    fi
    rm -rf "$root/get-$name"
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}
