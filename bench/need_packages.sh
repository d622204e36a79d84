# Sourced by the side-by-side scripts: need_packages PACKAGE... installs
# those of Debian's packages that are not installed, in one apt-get (through
# sudo when not root); a package named "javac" stands for a JDK, needed only
# where no javac is on the PATH.
need_packages() {
  local missing=() package
  for package in "$@"; do
    if [ "$package" = javac ]; then
      command -v javac >/dev/null 2>&1 || missing+=(default-jdk-headless)
    elif ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "compare: installing ${missing[*]}" >&2
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# cdk_driver DIR SOURCE compiles a CDK driver into DIR and sets
# cdk_classpath to what runs it: Debian's CDK jars, their dependencies and DIR.
cdk_driver() {
  local jars
  jars=$(ls /usr/share/java/cdk-*-[0-9]*.jar | tr '\n' ':')/usr/share/java/vecmath.jar:/usr/share/java/guava.jar:/usr/share/java/slf4j-api.jar
  javac -nowarn -cp "$jars" -d "$1" "$2"
  cdk_classpath="$jars:$1"
}
