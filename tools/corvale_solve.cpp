// corvale-solve: runs the loan solvers over a CSV of cases so that their
// results and speed can be compared with other tools on the same cases.
//
//   corvale-solve [FILE]          results, one line per case
//   corvale-solve --bench [FILE]  THROUGHPUT <op> <solves per second>
//   corvale-solve --table ...     the spread grid (TableCommand.h)
//   corvale-solve --table ... --chart FILE.pdf   its printed chart (ChartCommand.h)
//
// Input: header "op,N,n,L,P,J", then one case a line; op is payment, loan,
// rate or term, n the periods per year. Every line is checked before any
// solving starts, so a malformed file produces no results at all.

#include "math/LoanMath.h"
#include "ChartCommand.h"
#include "TableCommand.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace corvale;

enum class Op { Payment, Loan, Rate, Term };
constexpr std::array<std::string_view, 4> kOpNames{"payment", "loan", "rate", "term"};

struct Case {
    Op op;
    double N = 0;
    int n = 0;
    int code = 0;
    double L = 0;
    double P = 0;
    double J = 0;
};

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> splitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t comma = line.find(',');
        fields.push_back(trim(line.substr(0, comma)));
        if (comma == std::string_view::npos)
            return fields;
        line.remove_prefix(comma + 1);
    }
}

std::optional<double> parseNumber(std::string_view text)
{
    double value = 0;
    const char *end = text.data() + text.size();
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> codeOfPeriods(int n)
{
    // "Constant" shares 24 with "Bimonthly 24"; the listed code is the one chosen.
    for (int code = 1; code < FrequencyCodeCount; ++code)
        if (PeriodsPerYear(code) == n)
            return code;
    return std::nullopt;
}

// Parses one case; on a malformed line returns the reason.
std::optional<Case> parseCase(std::string_view line, std::string &reason)
{
    const std::vector<std::string_view> f = splitFields(line);
    if (f.size() != 6) {
        reason = "expected 6 fields (op,N,n,L,P,J), found " + std::to_string(f.size());
        return std::nullopt;
    }
    const auto op = std::find(kOpNames.begin(), kOpNames.end(), f[0]);
    if (op == kOpNames.end()) {
        reason = "unknown op '" + std::string(f[0]) + "' (payment, loan, rate or term)";
        return std::nullopt;
    }
    Case c{static_cast<Op>(op - kOpNames.begin())};

    // The columns each op reads; the others may be empty.
    static constexpr const char *kColumns[6] = {"op", "N", "n", "L", "P", "J"};
    static constexpr std::array<std::array<bool, 6>, 4> kUses{{
        {true, true, true, true, false, true},  // payment: N n L J
        {true, true, true, false, true, true},  // loan: N n P J
        {true, true, true, true, true, false},  // rate: N n L P
        {true, false, true, true, true, true},  // term: n L P J
    }};
    std::array<double, 6> value{};
    for (std::size_t k = 1; k < 6; ++k) {
        const bool used = kUses[static_cast<std::size_t>(c.op)][k];
        if (f[k].empty()) {
            if (used) {
                reason = std::string(kColumns[k]) + " is empty; " + std::string(f[0]) + " needs it";
                return std::nullopt;
            }
            continue;
        }
        const std::optional<double> number = parseNumber(f[k]);
        if (!number) {
            reason = std::string(kColumns[k]) + " is not a finite number: '" + std::string(f[k]) + "'";
            return std::nullopt;
        }
        value[k] = *number;
    }
    c.N = value[1];
    c.L = value[3];
    c.P = value[4];
    c.J = value[5];

    const double n = value[2];
    if (n != std::floor(n) || n < 1 || n > 100000) {
        reason = "n must be a whole number of periods per year: '" + std::string(f[2]) + "'";
        return std::nullopt;
    }
    c.n = static_cast<int>(n);
    if (c.op == Op::Rate) {
        const std::optional<int> code = codeOfPeriods(c.n);
        if (!code) {
            reason = "n for rate must be one of 365, 360, 52, 26, 24, 12, 4, 2, 1: '"
                + std::string(f[2]) + "'";
            return std::nullopt;
        }
        c.code = *code;
    }
    if ((c.op == Op::Payment || c.op == Op::Loan)
        && (c.N != std::floor(c.N) || std::fabs(c.N) > 2147483647.0)) {
        reason = "N must be a whole number of periods for " + std::string(f[0]) + ": '"
            + std::string(f[1]) + "'";
        return std::nullopt;
    }
    return c;
}

double solve(const Case &c)
{
    switch (c.op) {
    case Op::Payment:
        return CalcPayment(static_cast<int>(c.N), c.n, c.L, c.J);
    case Op::Loan:
        return CalcLoanAmount(static_cast<int>(c.N), c.n, c.P, c.J);
    case Op::Rate:
        return CalcRate(c.code, c.N, c.L, c.P);
    case Op::Term:
        break;
    }
    return CalcTerm(c.n, c.J, c.P, c.L);
}

std::string formatResult(double value)
{
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 17);
    return std::string(buffer.data(), result.ptr);
}

// Reads and checks every line; reports each malformed one on stderr.
bool readCases(std::istream &in, std::vector<Case> &cases)
{
    std::string line;
    if (!std::getline(in, line)) {
        std::cerr << "corvale-solve: line 1: empty input; expected the header op,N,n,L,P,J\n";
        return false;
    }
    std::string_view header = line;
    if (header.substr(0, 3) == "\xEF\xBB\xBF")
        header.remove_prefix(3);
    std::string joined;
    for (std::string_view field : splitFields(header)) {
        if (!joined.empty())
            joined += ',';
        joined += field;
    }
    if (joined != "op,N,n,L,P,J") {
        std::cerr << "corvale-solve: line 1: expected the header op,N,n,L,P,J, found '"
                  << trim(header) << "'\n";
        return false;
    }
    bool ok = true;
    for (long number = 2; std::getline(in, line); ++number) {
        if (trim(line).empty())
            continue;
        std::string reason;
        if (const std::optional<Case> c = parseCase(line, reason)) {
            cases.push_back(*c);
        } else {
            std::cerr << "corvale-solve: line " << number << ": " << reason << "\n";
            ok = false;
        }
    }
    return ok;
}

void writeResults(const std::vector<Case> &cases)
{
    std::string out = "op,result\n";
    for (const Case &c : cases) {
        out += kOpNames[static_cast<std::size_t>(c.op)];
        out += ',';
        try {
            out += formatResult(solve(c));
        } catch (const ArithmeticError &) {
            out += "error";
        }
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
}

double timedPass(const std::vector<Case> &cases)
{
    volatile double sink = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const Case &c : cases) {
        try {
            sink = solve(c);
        } catch (const ArithmeticError &) {
            sink = 0;
        }
    }
    const auto stop = std::chrono::steady_clock::now();
    (void)sink;
    return std::chrono::duration<double>(stop - start).count();
}

void writeThroughput(const std::vector<Case> &cases)
{
    for (std::size_t op = 0; op < kOpNames.size(); ++op) {
        std::vector<Case> ofOp;
        std::copy_if(cases.begin(), cases.end(), std::back_inserter(ofOp),
                     [op](const Case &c) { return static_cast<std::size_t>(c.op) == op; });
        if (ofOp.empty())
            continue;
        timedPass(ofOp); // warm-up, untimed
        std::array<double, 5> seconds{};
        for (double &s : seconds)
            s = timedPass(ofOp);
        std::sort(seconds.begin(), seconds.end());
        const double median = std::max(seconds[2], 1e-9);
        std::array<char, 64> rate{};
        const auto end = std::to_chars(rate.data(), rate.data() + rate.size(),
                                       static_cast<double>(ofOp.size()) / median,
                                       std::chars_format::fixed, 0);
        std::printf("THROUGHPUT %s %.*s\n", kOpNames[op].data(),
                    static_cast<int>(end.ptr - rate.data()), rate.data());
    }
}

int usage()
{
    std::cerr << "usage: corvale-solve [--bench] [FILE]\n"
                 "       corvale-solve --table [OPTIONS] [--chart FILE.pdf]\n"
                 "Reads cases with the header op,N,n,L,P,J from FILE or standard input.\n";
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (corvale::WantsChart(argc, argv))
        return corvale::RunChartCommand(argc, argv);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--table")))
        return corvale::RunTableCommand(args);

    bool bench = false;
    std::optional<std::string> path;
    for (qsizetype k = 1; k < args.size(); ++k) {
        const QString &arg = args[k];
        if (arg == QLatin1String("--bench"))
            bench = true;
        else if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            return usage();
        else if ((arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-")) || path)
            return usage();
        else
            path = arg.toStdString();
    }

    std::vector<Case> cases;
    bool ok = false;
    if (!path || *path == "-") {
        ok = readCases(std::cin, cases);
    } else {
        std::ifstream file(*path, std::ios::binary);
        if (!file) {
            std::cerr << "corvale-solve: cannot open " << *path << "\n";
            return 1;
        }
        ok = readCases(file, cases);
    }
    if (!ok)
        return 1;
    if (bench)
        writeThroughput(cases);
    else
        writeResults(cases);
    return 0;
}
