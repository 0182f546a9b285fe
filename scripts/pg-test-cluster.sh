#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests, in a temporary folder (in memory when /dev/shm has
# room), run by the unprivileged system user "postgres" on a loopback port.
#   eval "$(scripts/pg-test-cluster.sh start)"   # prints the exports TP_TEST_PG and TP_PG_CLUSTER
#   scripts/pg-test-cluster.sh stop "$TP_PG_CLUSTER"
# TP_PG_SHOP=1 starts it as a shop runs its server instead, for the benchmarks: on disk, with
# PostgreSQL's own durability and background vacuum.
set -euo pipefail
cmd="${1:-}"
pgbin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
runas() { if [ "$(id -un)" = postgres ]; then "$@"; elif [ "$(id -u)" -eq 0 ]; then su postgres -s /bin/sh -c "$(printf '%q ' "$@")"; else sudo -u postgres "$@"; fi; }

case "$cmd" in
start)
  [ -x "$pgbin/initdb" ] || { echo "PostgreSQL is not installed" >&2; exit 1; }
  # Candidate ports below the kernel's ephemeral range: a port inside it can be held by the local
  # end of some other connection, which no connect test sees, and the start then fails to bind.
  if [ -n "${TP_PG_PORT:-}" ]; then
    ports="$TP_PG_PORT"
  else
    ports="$(seq 25432 25531)"
  fi
  # in memory where there is room (a run keeps about 150 MB there): every test case copies and drops
  # two databases of hundreds of files each, which on a disk's file system cost a third more
  # processor time
  base=/tmp
  shop="${TP_PG_SHOP:-}"
  if [ -z "$shop" ] && [ -d /dev/shm ] && [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] &&
     [ "$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')" -gt 1048576 ]; then
    base=/dev/shm
  fi
  dir="$(mktemp -d "$base/tp-pg.XXXXXX")"
  chmod 755 "$dir"
  pw="$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)"
  # The superuser's password is stored as a SCRAM secret of 16 iterations instead of PostgreSQL's
  # 4096: the exchange stays the same, and a test's connection costs its client 0.4 ms of processor
  # time instead of 5 (a test case opens several). The password goes to perl on its input.
  (umask 077; printf '%s' "$pw" | perl -MDigest::SHA=hmac_sha256,sha256 -MMIME::Base64 -e '
    my $pw = <STDIN>; my $n = 16;
    open(my $r, "<", "/dev/urandom") or die; read($r, my $salt, 16) == 16 or die;
    my $u = hmac_sha256($salt . pack("N", 1), $pw); my $key = $u;
    for (2 .. $n) { $u = hmac_sha256($u, $pw); $key ^= $u; }
    printf "SCRAM-SHA-256\$%d:%s\$%s:%s\n", $n, encode_base64($salt, ""),
      encode_base64(sha256(hmac_sha256("Client Key", $key)), ""), encode_base64(hmac_sha256("Server Key", $key), "");
  ' > "$dir/pw")
  mkdir "$dir/data" "$dir/sock"
  chown -R postgres "$dir"
  runas "$pgbin/initdb" -D "$dir/data" -U postgres --auth=scram-sha-256 --pwfile="$dir/pw" -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
  rm -f "$dir/pw"
  # Nothing of it has to survive a crash, and every test case copies and drops databases, each
  # with a checkpoint: no durability, no page images after each checkpoint, a log only for crash
  # recovery; no background vacuum (each worker is a new backend) and no JIT for the big statements.
  opts="-c fsync=off -c full_page_writes=off -c synchronous_commit=off -c wal_level=minimal -c max_wal_senders=0"
  opts="$opts -c max_wal_size=4GB -c checkpoint_timeout=1h -c log_checkpoints=off -c autovacuum=off -c jit=off"
  [ -n "$shop" ] && opts="-c log_checkpoints=off"
  # each test entry holds a few connections (its server's pool, the registry, the test's own), and
  # the tests run twice as many entries as processors: room for eight an entry, never below 200
  conns="${TP_PG_MAX_CONN:-$(( $(nproc) * 2 * 8 ))}"
  [ "$conns" -ge 200 ] || conns=200
  port=""
  for p in $ports; do
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null && continue
    rm -f "$dir/server.log"
    if runas "$pgbin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
      -o "-p $p -k $dir/sock -c listen_addresses=127.0.0.1 -c max_connections=$conns $opts" start >/dev/null 2>&1; then
      port=$p; break
    fi
    # taken after all: the next port; any other failure ends the start
    grep -q "could not bind" "$dir/server.log" 2>/dev/null || { cat "$dir/server.log" >&2; rm -rf "$dir"; exit 1; }
  done
  [ -n "$port" ] || { echo "no free port for PostgreSQL" >&2; rm -rf "$dir"; exit 1; }
  echo "export TP_PG_CLUSTER='$dir'"
  echo "export TP_TEST_PG='host=127.0.0.1 port=$port user=postgres password=$pw'"
  ;;
stop)
  dir="${2:-${TP_PG_CLUSTER:-}}"
  [ -n "$dir" ] && [ -d "$dir/data" ] || exit 0
  runas "$pgbin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start | stop DIR" >&2
  exit 2
  ;;
esac
