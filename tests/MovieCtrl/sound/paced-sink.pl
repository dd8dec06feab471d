#!/usr/bin/perl
# The sound device's sink for a capture at the speed of playing:
#   paced-sink.pl FILE BYTES_PER_SECOND
# copies its standard input (a pipe from ALSA's file plugin) into FILE no faster than the device
# would play it. What the pipe holds when the sink starts is taken at once, then the pipe is made
# one page small, so that from there on what the program has given the device is what has been
# played, within a page. (A sink that takes everything at once lets the program's sound clock run
# several times faster than time.) Perl because it starts at once.
use strict;
use warnings;
use Time::HiRes qw(time sleep);

my ($path, $rate) = @ARGV;
open(my $out, '>:raw', $path) or die "$path: $!";
binmode STDIN;
my $F_SETPIPE_SZ = 1031;
my $in = '';
vec($in, fileno(STDIN), 1) = 1;
my $ended = 0;
for (1 .. 200) {
    while (select(my $ready = $in, undef, undef, 0) > 0) {
        my $n = sysread(STDIN, my $buf, 65536);
        if (!$n) { $ended = 1; last }
        syswrite($out, $buf);
    }
    last if $ended || fcntl(STDIN, $F_SETPIPE_SZ, 4096);  # refused while the pipe holds more
    sleep(0.001);
}
my ($start, $total) = (time, 0);
while (!$ended) {
    my $n = sysread(STDIN, my $buf, 1024);
    last unless $n;  # the end of the stream (or an error)
    syswrite($out, $buf);
    $total += $n;
    my $ahead = $total / $rate - (time - $start);
    sleep($ahead) if $ahead > 0;
}
