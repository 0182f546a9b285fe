#pragma once
// The time-zone setting every program of the system makes once, first thing in its main.
//
// With TZ unset the C library looks at /etc/localtime again on every local-time call (a stat and,
// when it changed, a fresh read), and every posting, log line and stamp asks for local time. Naming
// the machine's own zone file in TZ, the standard ":/etc/localtime", keeps the same zone but reads
// the file once. A TZ the user set is left as it is.
namespace tp::timezone {

// Sets TZ to ":/etc/localtime" when TZ is unset and that file exists; true when it did.
bool pin();

} // namespace tp::timezone
