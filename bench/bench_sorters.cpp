// Time and quality of the automatic sorters on synthetic spike features with
// known clusters. Writes each data set to a CSV file (truth label, then the
// features) so that bench/sorters_reference.py can run reference
// implementations on the same data.
//
// Usage: bench_sorters [output directory]   (default: the current directory)

#include "engine/AutoSort.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// Each column of `X` is one spike with d features. `truth` holds the cluster label, from 0 to 2,
// of each column.
struct DataSet
{
    QString name;
    arma::mat X;
    arma::uvec truth;
};

// Three equal Gaussian blobs, 12 standard deviations apart.
DataSet separated(arma::uword d, arma::uword n)
{
    // Cluster 0 sits at the origin, cluster 1 at 12 on feature 0, and cluster 2 at 12 on feature
    // 1, each with unit-variance noise. This needs d ≥ 2.
    arma::mat means(d, 3, arma::fill::zeros);
    means(0, 1) = 12.0;
    means(1, 2) = 12.0;
    DataSet s{QStringLiteral("separated_d%1").arg(d), arma::mat(d, n), arma::uvec(n)};
    for (arma::uword i = 0; i < n; ++i) {
        // Labels cycle 0, 1, 2, so with n = 5000 the clusters hold 1667, 1667 and 1666 spikes.
        const arma::uword c = i % 3;
        s.truth[i] = c;
        s.X.col(i) = means.col(c) + arma::randn<arma::vec>(d);
    }
    return s;
}

// Three touching clusters of 60 %, 30 % and 10 % of the spikes, with unequal
// anisotropic spreads and heavy tails (multivariate t, 3 degrees of freedom).
DataSet harder(arma::uword d, arma::uword n)
{
    arma::mat means(d, 3, arma::fill::zeros);
    means(0, 1) = 4.0;
    means(0, 2) = 2.0;
    means(1, 2) = 3.5;
    const double scales[3] = {1.0, 0.6, 1.4};
    const double nu = 3.0;
    DataSet s{QStringLiteral("harder_d%1").arg(d), arma::mat(d, n), arma::uvec(n)};
    // Scales the features linearly from 1.0 on the first to 0.5 on the last, which makes the
    // spread anisotropic.
    arma::vec stretch = arma::linspace<arma::vec>(1.0, 0.5, d);
    for (arma::uword i = 0; i < n; ++i) {
        const double u = double(i) / double(n);
        // With n = 5000, spikes 0 to 2999 get label 0, 3000 to 4499 label 1, and 4500 to 4999
        // label 2.
        const arma::uword c = u < 0.6 ? 0 : (u < 0.9 ? 1 : 2);
        s.truth[i] = c;
        // The sum of three squared standard normals is chi-square with 3 degrees of freedom.
        // Dividing the normal vector by sqrt(chi2 / nu) gives a multivariate t draw.
        const double chi2 = arma::accu(arma::square(arma::randn<arma::vec>(3)));
        s.X.col(i) = means.col(c) + scales[c] * (stretch % arma::randn<arma::vec>(d)) / std::sqrt(chi2 / nu);
    }
    return s;
}

double choose2(double x)
{
    return x * (x - 1.0) / 2.0;
}

// Builds the contingency table and its row and column totals in maps, then compares same-cell
// pairs with the count expected from the totals. Example: a = b = {0, 0, 1, 1} gives index 2 and
// sums 2 and 2, so expected = 4 / 6 and maximum = 2, which yields 1. When maximum equals expected,
// the result is defined as 1.
double adjustedRandIndex(const arma::uvec &a, const arma::uvec &b)
{
    std::map<std::pair<arma::uword, arma::uword>, double> table;
    std::map<arma::uword, double> rows;
    std::map<arma::uword, double> cols;
    for (arma::uword i = 0; i < a.n_elem; ++i) {
        table[{a[i], b[i]}] += 1.0;
        rows[a[i]] += 1.0;
        cols[b[i]] += 1.0;
    }
    double index = 0.0, sumRows = 0.0, sumCols = 0.0;
    for (const auto &e : table)
        index += choose2(e.second);
    for (const auto &e : rows)
        sumRows += choose2(e.second);
    for (const auto &e : cols)
        sumCols += choose2(e.second);
    const double expected = sumRows * sumCols / choose2(double(a.n_elem));
    const double maximum = 0.5 * (sumRows + sumCols);
    return maximum == expected ? 1.0 : (index - expected) / (maximum - expected);
}

// The first line records the start count. Each following line is one spike: its truth label, then
// its features at 17 significant digits so the doubles read back unchanged. Returns false if the
// file cannot be opened or the stream reports an error.
bool writeCsv(const QString &path, const DataSet &s, int startCount)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out.setRealNumberPrecision(17);
    out << "# start_count=" << startCount << "\n";
    for (arma::uword i = 0; i < s.X.n_cols; ++i) {
        out << s.truth[i];
        for (arma::uword r = 0; r < s.X.n_rows; ++r)
            out << ',' << s.X(r, i);
        out << '\n';
    }
    return out.status() == QTextStream::Ok;
}

struct Timed
{
    double seconds = 0.0;
    SortRunListPtr list;
};

// The fastest of three runs, with the result of the last.
Timed timeSort(int method, const arma::mat &X, const SortSettings &settings)
{
    // The time is the minimum over three runs, while `list` keeps the last run's result.
    Timed best;
    best.seconds = 1e300;
    for (int repeat = 0; repeat < 3; ++repeat) {
        const auto start = std::chrono::steady_clock::now();
        SortRunListPtr list = buildSortRuns(method, X, 0, arma::mat(), settings);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best.seconds = std::min(best.seconds, elapsed.count());
        best.list = list;
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(outDir);
    // A fixed seed makes the data sets, and so the CSV files, identical across runs.
    arma::arma_rng::set_seed(20240601);
    const arma::uword n = 5000;

    std::printf("%-14s %6s %4s | %-10s %9s %7s | %-10s %9s %7s %6s\n", "data", "N", "d", "sorter", "seconds", "ARI",
                "sorter", "seconds", "ARI", "units");
    for (const bool hard : {false, true}) {
        for (const arma::uword d : {3u, 10u, 17u}) {
            const DataSet s = hard ? harder(d, n) : separated(d, n);
            SortSettings settings;
            // Sets the low d bits so the first d features are used: d = 3 gives 7, d = 17 gives
            // 131,071.
            settings.sortFeatures = (1u << d) - 1u;
            settings.unitCount = 3;
            settings.penaltyFactor = 1.0;
            double penalty = 0.0;
            // Returns the start count and fills `penalty` through its reference argument. The
            // count is written into the CSV header for the reference script.
            const int startCount = tDistributionStart(n, d, settings.penaltyFactor, penalty);

            const QString path = QDir(outDir).filePath(s.name + QStringLiteral(".csv"));
            if (!writeCsv(path, s, startCount)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }

            const Timed km = timeSort(SortMethodKMeans, s.X, settings);
            const Timed td = timeSort(SortMethodTDistributionEM, s.X, settings);
            // Only the first run of each result list is scored and reported.
            const SortRun &kmRun = km.list->runs.front();
            const SortRun &tdRun = td.list->runs.front();
            std::printf("%-14s %6llu %4llu | %-10s %9.4f %7.4f | %-10s %9.4f %7.4f %6lld\n", qPrintable(s.name),
                        static_cast<unsigned long long>(n), static_cast<unsigned long long>(d), "k-means", km.seconds,
                        adjustedRandIndex(s.truth, kmRun.labels), "t-dist EM", td.seconds,
                        adjustedRandIndex(s.truth, tdRun.labels), static_cast<long long>(tdRun.unitCount));
        }
    }
    std::printf("(t-dist EM: k-means with the start count, 10 here, then EM; penalty factor 1)\n");
    std::printf("data written to %s\n", qPrintable(outDir));
    return 0;
}
