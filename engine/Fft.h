#pragma once

// The spectrum helpers of a time slice: a radix-2 complex FFT in double precision, the
// power spectrum of real samples and the Bartlett, Hamming and Hann windows.
//
// All three may run on several threads at once: the only shared state, the
// bit-reversal table, is built once under the language's guarded static
// initialisation before any transform uses it.

// Transforms n complex values (n a power of two, at least 2). The forward transform is
// X(k) = sum_j x(j) e^(-2 pi i jk/n), unscaled; the inverse divides by n. A null
// imagIn counts as zeros. The inputs are not changed, unless they are the output
// arrays themselves, which is allowed. Returns false and writes nothing for any other n.
bool fft(int n, bool inverse, const double* realIn, const double* imagIn,
         double* realOut, double* imagOut);

// Power of the n-point transform of n real values (n a power of two, at least 4) into
// n/2 bins: bin k = |X(k)|^2 for k = 1 ... n/2 - 1, and bin 0 = |X(0)|^2 + |X(n/2)|^2
// (zero frequency plus half the rate). Unscaled: squared sample units times n^2.
// Returns false and writes nothing for any other n.
bool powerSpectrum(int n, const double* in, double* out);

// Multiplies n values in place by a window: 1 Bartlett, 2 Hamming, 3 Hann; other
// types leave them unchanged. Bartlett scales the first half up from 0 and the second
// half down from 1 and leaves the last of an odd count unchanged. A single value is
// left unchanged by every window.
void applyWindow(int type, int n, double* values);
