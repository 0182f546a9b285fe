#pragma once
// A figure taken many times, quoted as its median with the spread of the middle (p10–p90) and its
// tail apart (p99, maximum): a checkpoint or another program's burst shows in the tail, not in a
// mean.
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

struct Spread {
    double median = 0, p10 = 0, p90 = 0, p99 = 0, min = 0, max = 0;
    int n = 0;
};

inline Spread spreadOf(std::vector<double> v)
{
    Spread s;
    s.n = int(v.size());
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))]; };
    s.median = at(0.5);
    s.p10 = at(0.1);
    s.p90 = at(0.9);
    s.p99 = at(0.99);
    s.min = v.front();
    s.max = v.back();
    return s;
}

// "3.12 (2.80–3.55; p99 8.10, max 12.40)" with the given decimals.
inline std::string spreadText(const Spread& s, int decimals = 2)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "%.*f (%.*f–%.*f; p99 %.*f, max %.*f)", decimals, s.median, decimals, s.p10, decimals, s.p90, decimals,
                  s.p99, decimals, s.max);
    return buf;
}

// Each pair's a / b: the ratio of two figures taken turn by turn, under the same load.
inline std::vector<double> ratiosOf(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> r;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (b[i] > 0) r.push_back(a[i] / b[i]);
    return r;
}

// "    what  median (p10–p90; p99, max)", a line of its own.
inline void printSpread(const char* what, const std::vector<double>& v, int decimals = 2)
{
    std::printf("    %-46s %s\n", what, spreadText(spreadOf(v), decimals).c_str());
}

// The machine's load as /proc/loadavg gives it, with its line end.
inline QString machineLoad()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QStringLiteral("?\n");
}

// Two measures taken one after the other, their order swapped from turn to turn, so that neither
// always runs on the caches and the load the other leaves.
template <typename A, typename B>
inline void inTurn(int turn, A&& a, B&& b)
{
    if (turn % 2 == 0) {
        a();
        b();
    } else {
        b();
        a();
    }
}
