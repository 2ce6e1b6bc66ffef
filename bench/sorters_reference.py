#!/usr/bin/env python3
"""Reference timings and adjusted Rand indices for the sorter benchmark.

Reads the CSV files that bench_sorters writes (truth label, then features; a
first line "# start_count=K") and fits scikit-learn's KMeans (3 clusters, one
initialisation) and GaussianMixture (full covariances, K components, the same
start count as the t-distribution sorter) to each.

Usage: sorters_reference.py [directory of the CSV files]
"""
import glob
import os
import sys
import time

import numpy as np
from sklearn.cluster import KMeans
from sklearn.metrics import adjusted_rand_score
from sklearn.mixture import GaussianMixture


def best_of_three(fit):
    best, labels = float("inf"), None
    for _ in range(3):
        start = time.perf_counter()
        labels = fit()
        best = min(best, time.perf_counter() - start)
    return best, labels


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else "."
    paths = sorted(glob.glob(os.path.join(directory, "*.csv")), key=lambda p: (not "separated" in p, len(p), p))
    print(f"{'data':<14} {'N':>6} {'d':>4} | {'sorter':<10} {'seconds':>9} {'ARI':>7} | "
          f"{'sorter':<10} {'seconds':>9} {'ARI':>7} {'units':>6}")
    for path in paths:
        with open(path) as f:
            start_count = int(f.readline().split("=")[1])
        data = np.loadtxt(path, delimiter=",", comments="#")
        truth, X = data[:, 0].astype(int), data[:, 1:]
        n, d = X.shape
        km_time, km_labels = best_of_three(lambda: KMeans(n_clusters=3, n_init=1).fit_predict(X))
        gm_time, gm_labels = best_of_three(
            lambda: GaussianMixture(n_components=start_count, covariance_type="full").fit(X).predict(X))
        name = os.path.splitext(os.path.basename(path))[0]
        print(f"{name:<14} {n:>6} {d:>4} | {'KMeans':<10} {km_time:>9.4f} {adjusted_rand_score(truth, km_labels):>7.4f} | "
              f"{'GaussMix':<10} {gm_time:>9.4f} {adjusted_rand_score(truth, gm_labels):>7.4f} "
              f"{len(np.unique(gm_labels)):>6}")


if __name__ == "__main__":
    main()
