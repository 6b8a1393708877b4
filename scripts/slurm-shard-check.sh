#!/usr/bin/env bash
# slurm-shard-check.sh [BUILD_DIR]
#
# Runs the Slurm job array of docs/cluster.md on a one-machine Slurm cluster
# and checks that its outputs equal a single run byte for byte. Needs root:
# it installs Debian's slurmctld, slurmd, slurm-client and munge when they are
# missing, then starts its own munged, slurmctld and slurmd on 127.0.0.1 with
# a configuration, key and ports of its own in a temporary folder (nothing in
# /etc is changed), and stops them again. Not part of the test run.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
tolvane=$(cd "${1:-$repo/build}" && pwd)/tolvane
[ -x "$tolvane" ] || { echo "no program at $tolvane (build first)" >&2; exit 1; }
[ "$(id -u)" = 0 ] || { echo "run as root: the Slurm daemons and munge need it" >&2; exit 1; }

bash "$here/install-deps.sh" slurmctld slurmd slurm-client munge

work=$(mktemp -d /tmp/tolvane-slurm.XXXXXX)
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  sleep 1
  rm -rf "$work"
}
trap cleanup EXIT

# A private munge: its own key and socket.
mkdir -p "$work/munge"
chmod 700 "$work/munge"
dd if=/dev/urandom of="$work/munge/key" bs=1024 count=1 status=none
chmod 400 "$work/munge/key"
munged --force --socket="$work/munge/socket" --key-file="$work/munge/key" \
  --pid-file="$work/munge/pid" --log-file="$work/munge/log" --seed-file="$work/munge/seed"
pids+=("$(cat "$work/munge/pid")")

cpus=$(nproc)
mkdir -p "$work/state" "$work/spool"
cat >"$work/slurm.conf" <<EOF
ClusterName=tolvane-check
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=16817
SlurmdPort=16818
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$work/munge/socket
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
ReturnToService=2
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
JobCompType=jobcomp/none
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=check Nodes=localhost Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF=$work/slurm.conf
slurmctld -f "$SLURM_CONF" -i
slurmd -f "$SLURM_CONF" -N localhost
for _ in $(seq 50); do [ -s "$work/slurmctld.pid" ] && [ -s "$work/slurmd.pid" ] && break; sleep 0.2; done
pids+=("$(cat "$work/slurmctld.pid")" "$(cat "$work/slurmd.pid")")
for _ in $(seq 100); do sinfo -h -o %T 2>/dev/null | grep -qx idle && break; sleep 0.3; done
echo "== cluster"
sinfo

# Inputs of several sizes in subfolders.
mkdir -p "$work/in/a/b" "$work/in/c" "$work/single" "$work/sharded"
n=0
for name in a/one a/b/two c/three four five six seven eight nine ten eleven twelve; do
  n=$((n + 1))
  convert -seed "$n" -size "$((40 * n))x$((25 * n + 7))" plasma: "$work/in/$name.png"
done

# The array script exactly as the documentation shows it.
sed -n '/<!-- slurm-array begin -->/,/<!-- slurm-array end -->/p' "$repo/docs/cluster.md" |
  sed '1,2d;$d' | sed '$d' >"$work/tolvane-array.sbatch"
echo "== tolvane-array.sbatch"
cat "$work/tolvane-array.sbatch"

echo "== single run"
"$tolvane" -q -i "$work/in" -o "$work/single" -c jpg --threads=2 --skip-existing=older
echo "status $?"

echo "== sbatch --array=0-3 --wait"
cd "$work"
status=0
sbatch --wait --array=0-3 --cpus-per-task=2 --chdir="$work" \
  --export=ALL,TOLVANE="$tolvane",INPUT="$work/in",OUTPUT="$work/sharded" "$work/tolvane-array.sbatch" || status=$?
echo "array status $status"
for log in "$work"/tolvane-*_*.log; do echo "-- $(basename "$log")"; cat "$log"; done

echo "== comparison"
single=$(cd "$work/single" && find . -type f | sort | xargs sha256sum)
sharded=$(cd "$work/sharded" && find . -type f | sort | xargs sha256sum)
echo "$sharded"
if [ "$status" -eq 0 ] && [ "$single" = "$sharded" ] && [ "$(echo "$single" | wc -l)" -eq 12 ]; then
  echo "PASS: 4 array tasks wrote the 12 files of one run, byte for byte"
else
  echo "FAIL: the array's outputs differ from one run" >&2
  diff <(echo "$single") <(echo "$sharded") >&2 || true
  exit 1
fi
