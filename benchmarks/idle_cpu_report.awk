# The idle benchmark's table, from the window records idle_cpu.sh writes
# (round, kind, seconds, own_ns, syscw, server_ns, server_vcs, others_ns; kinds program, five,
# empty, none). Usage: awk -f idle_cpu_report.awk STATE/idle-windows.tsv
#
# A program's cost = its own CPU + (the wineserver's CPU rate in its windows - the rate in the
# windows without a client). Rates are summed over all windows of a kind before dividing.
BEGIN { FS = "\t" }
NR == 1 { next }
{
    r = $1; k = $2
    seconds[k] += $3; own[k] += $4; syscw[k] += $5; server[k] += $6; vcs[k] += $7; others[k] += $8
    windows[k]++
    rs[r, k] = $3; rown[r, k] = $4; rserver[r, k] = $6; has[r, k] = 1
    if (!(r in seen)) { seen[r] = 1; order[++rounds] = r }
}

function rate(total, k) { return total[k] / seconds[k] }
function cost(k) { return (rate(own, k) + rate(server, k) - baseServer) / 1e6 }
# One round's cost of a kind, against that round's own baseline window.
function roundCost(r, k) { return (rown[r, k] + rserver[r, k]) / rs[r, k] / 1e6 - rserver[r, "none"] / rs[r, "none"] / 1e6 }

function row(label, k) {
    printf "%-28s %7.2f %7.2f %7.2f %9.1f %10.1f %8.2f %8d\n", label, rate(own, k) / 1e6, \
        (rate(server, k) - baseServer) / 1e6, cost(k), rate(syscw, k), rate(vcs, k) - baseVcs, \
        rate(others, k) / 1e6, seconds[k]
}

function sortNumbers(a, n,    i, j, t) {
    for (i = 2; i <= n; i++)
        for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
}

# Per-round ratios of one kind's cost to another's: min, median, max.
function spread(a, b,    i, n, v, r) {
    n = 0
    for (i = 1; i <= rounds; i++) {
        r = order[i]
        if (has[r, a] && has[r, b] && has[r, "none"] && roundCost(r, b) > 0) v[++n] = roundCost(r, a) / roundCost(r, b)
    }
    if (n == 0) return "no complete round"
    sortNumbers(v, n)
    return sprintf("per round %.2f .. %.2f, median %.2f (%d rounds)", v[1], v[n], \
        (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2, n)
}

function ratios(label, a, b) {
    printf "%-34s cost %.3f  own %.3f  syscw %.3f  server vcs %.3f\n", label, cost(a) / cost(b), \
        rate(own, a) / rate(own, b), rate(syscw, a) / rate(syscw, b), (rate(vcs, a) - baseVcs) / (rate(vcs, b) - baseVcs)
    printf "%-34s cost %s\n", "", spread(a, b)
}

END {
    if (!windows["none"] || !windows["program"] || !windows["five"] || !windows["empty"]) {
        print "idle_cpu_report: records lack a kind of window" > "/dev/stderr"
        exit 1
    }
    baseServer = rate(server, "none"); baseVcs = rate(vcs, "none")
    print "CPU in ms per second of wall time (1 ms/s = 0.1 % of one CPU); server = the wineserver's share"
    print "above its baseline; srv-vcs/s = the wineserver's voluntary context switches above its baseline;"
    print "others = the rest of the prefix (explorer, the calendar server, Wine's services), not included."
    printf "%-28s %7s %7s %7s %9s %10s %8s %8s\n", "", "own", "server", "cost", "syscw/s", "srv-vcs/s", "others", "seconds"
    row("program (both shortcuts)", "program")
    row("comparator, five queries", "five")
    row("comparator, empty handler", "empty")
    printf "%-28s %7s %7.2f %7s %9s %10.1f %8.2f %8d\n", "no client (wineserver)", "-", baseServer / 1e6, "-", "-", \
        baseVcs, rate(others, "none") / 1e6, seconds["none"]
    print ""
    ratios("program / five-query comparator", "program", "five")
    ratios("program / empty comparator", "program", "empty")
    ratios("five-query / empty comparator", "five", "empty")
}
