# The script tests' counterpart of private_bus.h, to be sourced:
#
#   wait_for SECONDS WHAT COMMAND...
#       runs COMMAND every tenth of a second until it succeeds; after SECONDS
#       fails the test (exit 1) saying what it waited for
#   start_private_bus FOLDER SERVICEDIR
#       starts a dbus-daemon that listens at FOLDER/bus and starts services
#       from SERVICEDIR only; sets bus_pid (for the caller's cleanup) and
#       exports DBUS_SESSION_BUS_ADDRESS, forgetting any bus that started us

wait_for() {
  local seconds=$1 what=$2
  shift 2
  local end=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || { echo "waited ${seconds} s for $what" >&2; exit 1; }
    sleep 0.1
  done
}

start_private_bus() {
  local folder=$1 services=$2
  cat > "$folder/bus.conf" <<XML
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$folder/bus</listen>
  <servicedir>$services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
XML
  dbus-daemon --config-file="$folder/bus.conf" --nofork &
  bus_pid=$!
  wait_for 30 "the bus to open its socket" test -S "$folder/bus"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$folder/bus"
  unset DBUS_STARTER_ADDRESS DBUS_STARTER_BUS_TYPE
}
